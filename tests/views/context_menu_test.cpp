/*
 * Tests the two forms that a described menu is turned into, and the lookup of a choice menu's
 * current row. convertMenuEntries makes a tree of plain NativeMenuItem records, numbered from a
 * counter that the caller passes in and gets back advanced. ContextMenuModel makes a row model
 * instead, from C++ entries through build or from QVariant maps through fromList; trigger runs a
 * row, and a submenu is a further model reached through SubmenuRole. Picks are observed through
 * counters raised by the callbacks or through the picked signal.
 */
#include "views/menus/context_menu.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ContextMenu, EntriesBecomeMenuItemsWithFreshIds)
{
    int clicks = 0;
    // Has no label, so its converted item must carry the fallback text "Unknown item" expected in
    // the last row.
    ContextMenuSubmenu nested{
        std::nullopt, {ContextMenuAction{QStringLiteral("Inner"), true, [&] { ++clicks; }}}};
    const std::vector<ContextMenuEntry> entries = {
        ContextMenuAction{QStringLiteral("Play"), true, [&] { ++clicks; }},
        ContextMenuAction{QStringLiteral("Delete"), false, [&] { ++clicks; }},
        ContextMenuCheckItem{QStringLiteral("★★★"), true, [&] { ++clicks; }, true},
        ContextMenuSeparator{},
        ContextMenuSubmenu{QStringLiteral("Add to"), {ContextMenuSeparator{}}},
        nested,
    };
    int nextId = 7;
    const std::vector<NativeMenuItem> items = convertMenuEntries(entries, nextId);
    struct Expected
    {
        const char *type;
        QString label;
        // The separator is expected as disabled although its entry sets no enabled flag.
        bool checked, disabled;
    };
    const Expected expected[] = {
        {"normal", QStringLiteral("Play"), false, false},
        {"normal", QStringLiteral("Delete"), false, true},
        {"checkbox", QStringLiteral("★★★"), true, false},
        {"separator", QString(), false, true},
        {"submenu", QStringLiteral("Add to"), false, false},
        {"submenu", QStringLiteral("Unknown item"), false, false},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    QSet<int> ids;
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].type, QLatin1String(expected[i].type)) << i;
        EXPECT_EQ(items[i].label, expected[i].label) << i;
        EXPECT_EQ(items[i].checked, expected[i].checked) << i;
        EXPECT_EQ(items[i].disabled, expected[i].disabled) << i;
        ids.insert(items[i].id);
    }
    // Stops the test before the indexing below if the nested entry got lost.
    ASSERT_EQ(items[5].submenu.size(), 1u);
    EXPECT_EQ(items[5].submenu[0].label, QStringLiteral("Inner"));
    // Items inside submenus take ids from the same counter, even the lone separator under "Add
    // to". Six top-level and two nested items make eight ids, so a counter that started at 7 ends
    // at 15.
    ids.insert(items[4].submenu[0].id);
    ids.insert(items[5].submenu[0].id);
    EXPECT_EQ(ids.size(), 8); // every item its own id
    EXPECT_EQ(nextId, 15);
    items[0].onClick();
    items[5].submenu[0].onClick();
    EXPECT_EQ(clicks, 2);
}

TEST(ContextMenu, ModelRunsEnabledItemsOnlyAndOpensSubmenus)
{
    int played = 0, deleted = 0, rated = 0;
    ContextMenuSubmenu root;
    root.entries = {
        ContextMenuAction{QStringLiteral("Play"), true, [&] { ++played; }},
        ContextMenuAction{QStringLiteral("Delete"), false, [&] { ++deleted; }},
        ContextMenuSubmenu{QStringLiteral("Rating"),
            {ContextMenuCheckItem{QStringLiteral("★"), true, [&] { ++rated; }, true}}},
    };
    std::unique_ptr<ContextMenuModel> model(ContextMenuModel::build(root, nullptr));
    ASSERT_TRUE(model);
    // Watches the model for the rest of the test and reports breaches of the item model rules as
    // warnings.
    QAbstractItemModelTester tester(
        model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model->rowCount(), 3);
    model->trigger(0);
    model->trigger(1); // greyed: cannot be picked
    // There are only three rows, so row 9 must be ignored rather than looked up.
    model->trigger(9);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(model->index(1).data(ContextMenuModel::EnabledRole).toBool());
    // The submenu travels as a plain QObject pointer inside a QVariant, hence the cast. For a row
    // that is no submenu the same role gives null, as the last check shows.
    auto *rating = qobject_cast<ContextMenuModel *>(
        model->index(2).data(ContextMenuModel::SubmenuRole).value<QObject *>());
    ASSERT_TRUE(rating);
    EXPECT_TRUE(rating->index(0).data(ContextMenuModel::CheckedRole).toBool());
    rating->trigger(0);
    EXPECT_EQ(rated, 1);
    EXPECT_EQ(model->index(0).data(ContextMenuModel::SubmenuRole).value<QObject *>(), nullptr);
}

TEST(ContextMenu, NoRootOrNoEntriesShowsNothing)
{
    // A missing root, a root without entries and an empty list give null instead of an empty
    // model, so a caller has to check the pointer before showing a menu.
    EXPECT_EQ(ContextMenuModel::build(std::nullopt, nullptr), nullptr);
    EXPECT_EQ(ContextMenuModel::build(ContextMenuSubmenu{}, nullptr), nullptr);
    EXPECT_EQ(ContextMenuModel::fromList({}, nullptr), nullptr);
}

TEST(ContextMenu, MenusDescribedInQmlReportThePickedKey)
{
    const QVariantList entries = {
        QVariantMap{{"label", "Play next"}, {"key", "next"}},
        QVariantMap{{"type", "separator"}},
        QVariantMap{{"type", "submenu"}, {"label", "More"},
            {"entries",
                QVariantList{
                    QVariantMap{{"type", "checkbox"}, {"label", "Loop"}, {"checked", true}}}}},
    };
    std::unique_ptr<ContextMenuModel> model(ContextMenuModel::fromList(entries, nullptr));
    ASSERT_TRUE(model);
    QSignalSpy picked(model.get(), &ContextMenuModel::picked);
    model->trigger(0);
    model->trigger(1);
    qobject_cast<ContextMenuModel *>(
        model->index(2).data(ContextMenuModel::SubmenuRole).value<QObject *>())
        ->trigger(0);
    // Three triggers give two signals, as the separator in row 1 reports nothing. The submenu's
    // pick arrives at the root model's signal, and "Loop", which has no key, is reported by its
    // label.
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0][0].toString(), QStringLiteral("next"));
    EXPECT_EQ(picked[1][0].toString(), QStringLiteral("Loop"));
}

TEST(ChoiceMenu, TheCurrentValuesRowOrNone)
{
    const QList<ChoiceOption> options
        = {{0, QStringLiteral("Low"), {}}, {1, QStringLiteral("High"), {}}};
    // The result is a row, not a value: 5 matches no option and gives -1.
    EXPECT_EQ(choiceIndex(1, options), 1);
    EXPECT_EQ(choiceIndex(0, options), 0);
    EXPECT_EQ(choiceIndex(5, options), -1);
}
