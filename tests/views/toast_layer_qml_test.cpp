// The toast, notice and loading layers drawn for real and read back from the grabbed window:
// each box lies behind its whole text in its own colour, and an icon stands left of the text.
#include "service/settings/app_settings.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "views/toast_host.h"

#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The first item under `root` (visual children, a repeater's delegates among them) for which
// `match` holds, else null.
template <typename Match> QQuickItem *findUnder(QQuickItem *root, const Match &match)
{
    for (QQuickItem *child : root->childItems()) {
        if (match(child))
            return child;
        if (QQuickItem *found = findUnder(child, match))
            return found;
    }
    return nullptr;
}

QQuickItem *namedUnder(QQuickItem *root, const QString &name)
{
    return findUnder(root, [&](QQuickItem *item) { return item->objectName() == name; });
}

QQuickItem *showingText(QQuickItem *root, const QString &text)
{
    return findUnder(
        root, [&](QQuickItem *item) { return item->property("text").toString() == text; });
}

// The item's place in the window, without its own turning (a spinner's).
QRect sceneRectOf(const QQuickItem *item)
{
    const QRectF own(item->position(), item->size());
    return (item->parentItem() ? item->parentItem()->mapRectToScene(own) : own).toAlignedRect();
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
        && qAbs(a.blue() - b.blue()) <= 2;
}

// How many pixels of `rect` in `shot` have `color` (give or take rounding).
int pixelsOf(const QImage &shot, const QRect &rect, const QColor &color)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (shot.rect().contains(x, y) && near(QColor(shot.pixel(x, y)), color))
                ++count;
        }
    }
    return count;
}

// A box drawn behind a text and an icon: the box holds both, side by side, the icon first,
// and the box's colour fills the strips above the text and between icon and text, and its
// two ends beside them.
void expectBoxBehind(
    const QImage &shot, QQuickItem *box, QQuickItem *icon, QQuickItem *text, const QColor &color)
{
    const QRect area = sceneRectOf(box);
    const QRect words = sceneRectOf(text);
    const QRect mark = sceneRectOf(icon);
    EXPECT_GT(words.width(), 20) << "the text has its own width";
    EXPECT_TRUE(area.contains(words)) << "the text lies on its box";
    EXPECT_TRUE(area.contains(mark)) << "the icon lies on its box";
    EXPECT_LE(mark.right(), words.left()) << "the icon stands left of the text";
    EXPECT_GT(mark.width() * mark.height() - pixelsOf(shot, mark, color), 10)
        << "the icon is drawn in a colour of its own";

    const int middle = area.center().y();
    const QRect above(words.left(), area.top() + 3, words.width(), 2);
    EXPECT_EQ(pixelsOf(shot, above, color), above.width() * above.height())
        << "the box's colour behind the text";
    const QRect gap(mark.right() + 2, middle - 3, std::max(1, words.left() - mark.right() - 3), 6);
    EXPECT_EQ(pixelsOf(shot, gap, color), gap.width() * gap.height())
        << "the box between icon and text";
    const QRect ends[]
        = {QRect(area.left() + 12, middle, 2, 1), QRect(area.right() - 13, middle, 2, 1)};
    for (const QRect &end : ends)
        EXPECT_EQ(pixelsOf(shot, end, color), 2) << "the box's ends";
}

class ToastLayerQml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyThemeSettings(*theme, ThemeSettings{}, true);
        qml.window.setColor(Qt::white); // the notice and the loading box are black, see-through
    }

    QImage grabWhenShown(const QList<QQuickItem *> &fadingIn)
    {
        qml.window.show();
        EXPECT_TRUE(spinUntil([&] {
            return std::all_of(fadingIn.begin(), fadingIn.end(),
                [](const QQuickItem *item) { return item->opacity() == 1; });
        }));
        return qml.grab();
    }

    SettingsParts settings;
    Registered<Theme> theme{nullptr};
    ManualClock timers;
    ToastHost toasts{timers.factory()};
    CurrentInstance<ToastHost> toastSlot{toasts};
    QmlHarness qml;
};

} // namespace

TEST_F(ToastLayerQml, EachToastIsAPillOfItsKindWithItsIconLeftOfTheMessage)
{
    const struct
    {
        ToastKind kind;
        const char *message;
        QColor color;
    } cases[] = {
        {ToastKind::success, "Save Success", theme->success()},
        {ToastKind::info, "Sync started", theme->info()},
        {ToastKind::warning, "Nothing to play", theme->warning()},
        {ToastKind::error, "Wrong password", theme->danger()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        QQuickItem *layer
            = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/ToastLayer.qml"));
        ASSERT_NE(layer, nullptr) << qml.warningText().toStdString();
        toasts.showToast(c.kind, QString::fromLatin1(c.message));
        ManualTimer *lifetime = timers.started.back();
        QQuickItem *toast = namedUnder(layer, QStringLiteral("toast"));
        ASSERT_NE(toast, nullptr);
        QQuickItem *message = showingText(toast, QString::fromLatin1(c.message));
        QQuickItem *icon = namedUnder(toast, QStringLiteral("toastIcon"));
        ASSERT_NE(message, nullptr);
        ASSERT_NE(icon, nullptr);
        const QImage shot = grabWhenShown({toast});
        shot.save(screenshotPath(QStringLiteral("toast_%1").arg(int(c.kind))));
        expectBoxBehind(shot, toast, icon, message, c.color);
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete layer;
        lifetime->fire(); // its time is over: it fades
        lifetime->fire(); // and goes
        ASSERT_TRUE(toasts.toasts().isEmpty());
    }
}

TEST_F(ToastLayerQml, TheNoticeIsADarkPillBehindItsWholeText)
{
    QQuickItem *layer = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/ToastLayer.qml"));
    ASSERT_NE(layer, nullptr) << qml.warningText().toStdString();
    toasts.showNotice(QStringLiteral("Press again to quit"));
    QQuickItem *notice = namedUnder(layer, QStringLiteral("notice"));
    ASSERT_NE(notice, nullptr);
    QQuickItem *text = showingText(notice, QStringLiteral("Press again to quit"));
    ASSERT_NE(text, nullptr);
    const QImage shot = grabWhenShown({notice});
    shot.save(screenshotPath(QStringLiteral("toast_notice")));

    const QRect area = sceneRectOf(notice);
    const QRect words = sceneRectOf(text);
    EXPECT_GT(words.width(), 20);
    EXPECT_TRUE(area.contains(words));
    const QColor dimmed(102, 102, 102); // black at 60 % over the white window
    const QRect above(words.left(), area.top() + 3, words.width(), 2);
    EXPECT_EQ(pixelsOf(shot, above, dimmed), above.width() * above.height());
    EXPECT_EQ(pixelsOf(shot, QRect(area.left() + 12, area.center().y(), 2, 1), dimmed), 2);
    EXPECT_EQ(pixelsOf(shot, QRect(area.right() - 13, area.center().y(), 2, 1), dimmed), 2);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete layer;
}

// With a spinner and with a progress ring: the black box holds the mark and the message, the
// mark left of the message.
TEST_F(ToastLayerQml, TheLoadingBoxHoldsItsMarkAndMessageSideBySide)
{
    const struct
    {
        const char *name;
        QVariant progress;
    } cases[] = {{"spinner", QVariant()}, {"ring", 0.25}};
    QQuickItem *layer = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/LoadingLayer.qml"));
    ASSERT_NE(layer, nullptr) << qml.warningText().toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.showLoading(QStringLiteral("Syncing the library"), c.progress);
        QQuickItem *box = namedUnder(layer, QStringLiteral("loadingBox"));
        QQuickItem *message = namedUnder(layer, QStringLiteral("loadingMessage"));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(message, nullptr);
        const QImage shot = grabWhenShown({layer});
        QQuickItem *mark = findUnder(box, [&](QQuickItem *item) {
            return item->parentItem() == message->parentItem() && item != message
                && item->isVisible();
        });
        ASSERT_NE(mark, nullptr);
        shot.save(screenshotPath(QStringLiteral("loading_%1").arg(QLatin1String(c.name))));
        expectBoxBehind(shot, box, mark, message, Qt::black);
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete layer;
}
