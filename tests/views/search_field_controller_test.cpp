/*
 * Drives the search field's controller with a hand-fired timer, so the half-second delay is
 * checked without waiting. Each change of text restarts the timer, and firing it emits one
 * searchChanged with the latest text, which a signal spy records. Clearing takes the same path
 * with an empty text, and destroying the controller drops a pending search.
 */
#include "views/controls/search_field_controller.h"

#include "support/manual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
struct Field
{
    // The member order matters: the controller takes over the timer, and the spy needs the
    // finished controller. The raw pointer dangles once the controller is reset.
    Field()
        : timer(new ManualTimer)
        , controller(std::make_unique<SearchFieldController>(std::unique_ptr<Timer>(timer)))
        , spy(controller.get(), &SearchFieldController::searchChanged)
    {
    }
    ManualTimer *timer; // owned by the controller
    std::unique_ptr<SearchFieldController> controller;
    QSignalSpy spy;
};
} // namespace

TEST(SearchField, FiveQuickKeystrokesGiveOneCallbackHalfASecondAfterTheLast)
{
    Field f;
    const QString typed = QStringLiteral("周杰伦 a");
    for (int i = 1; i <= 5; ++i) {
        f.controller->setText(typed.left(i));
        EXPECT_EQ(f.timer->delayMs(), 500);
        EXPECT_TRUE(f.timer->isActive());
    }
    EXPECT_EQ(f.spy.size(), 0);
    f.timer->fire();
    ASSERT_EQ(f.spy.size(), 1);
    EXPECT_EQ(f.spy[0][0].toString(), typed.left(5));
    EXPECT_TRUE(f.controller->clearVisible());
}

TEST(SearchField, ClearingEmptiesRunsTheCallbackOnceAndHidesTheButton)
{
    Field f;
    f.controller->setText(QStringLiteral("abc"));
    f.timer->fire();
    f.controller->clear();
    EXPECT_TRUE(f.controller->text().isEmpty());
    EXPECT_FALSE(f.controller->clearVisible());
    f.timer->fire();
    ASSERT_EQ(f.spy.size(), 2);
    EXPECT_EQ(f.spy[1][0].toString(), QString());
    // Clearing an already empty field still tells the page once.
    f.controller->clear();
    f.timer->fire();
    EXPECT_EQ(f.spy.size(), 3);
}

TEST(SearchField, ClosingBeforeTheDelayDropsTheCallback)
{
    Field f;
    f.controller->setText(QStringLiteral("a"));
    ASSERT_TRUE(f.controller->pending());
    const int before = SearchFieldController::liveCount();
    f.controller.reset(); // the page closes 100 ms after the keystroke
    EXPECT_EQ(SearchFieldController::liveCount(), before - 1);
    // Gives anything still queued for the destroyed controller the chance to show itself before
    // the spy is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.spy.size(), 0);
}
