/*
 * Turns a description of a menu into a tree of list models that QML can show. Pages hand typed
 * entries to build(), and QML hands lists of maps to fromList(), which translates them into the
 * same entries and then uses build() too. convertMenuEntries() flattens each entry into a uniform
 * item with an id, and the model's constructor gives every submenu a child model of its own. A
 * click comes back through trigger(), which runs the item's action; for menus from QML that action
 * emits picked() on the root model.
 */
#include "views/menus/context_menu.h"

#include <QCoreApplication>

namespace {
QString unknownItem()
{
    return QCoreApplication::translate("ContextMenu", "Unknown item");
}

// Joins several lambdas into one callable so that std::visit can choose by entry type. A new kind
// of entry will not compile until convert() has a lambda for it.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

NativeMenuItem convert(const ContextMenuEntry &entry, int &nextId)
{
    NativeMenuItem item;
    // The id is taken before the children are converted, so numbering runs depth first. From 1,
    // the entries A, submenu (B, C), D get A 1, submenu 2, B 3, C 4 and D 5.
    item.id = nextId++;
    std::visit(Overloaded{
                   [&](const ContextMenuCheckItem &check) {
                       item.type = QStringLiteral("checkbox");
                       item.label = check.label;
                       item.checked = check.checked;
                       item.disabled = !check.enabled;
                       item.onClick = check.onClick;
                   },
                   [&](const ContextMenuSeparator &) {
                       item.type = QStringLiteral("separator");
                       // Marked disabled so that trigger() ignores the row.
                       item.disabled = true;
                   },
                   [&](const ContextMenuAction &action) {
                       item.type = QStringLiteral("normal");
                       item.label = action.label;
                       item.disabled = !action.enabled;
                       item.onClick = action.onClick;
                   },
                   [&](const ContextMenuSubmenu &submenu) {
                       item.type = QStringLiteral("submenu");
                       // Only a missing label gets the substitute text; a label that is set but
                       // empty stays empty.
                       item.label = submenu.label.value_or(unknownItem());
                       item.submenu = convertMenuEntries(submenu.entries, nextId);
                   },
               },
        entry);
    return item;
}

ContextMenuEntry entryFromMap(const QVariantMap &map, std::shared_ptr<ContextMenuModel *> owner);
} // namespace

std::vector<NativeMenuItem> convertMenuEntries(
    const std::vector<ContextMenuEntry> &entries, int &nextId)
{
    std::vector<NativeMenuItem> items;
    items.reserve(entries.size());
    for (const ContextMenuEntry &entry : entries)
        items.push_back(convert(entry, nextId));
    return items;
}

ContextMenuModel::ContextMenuModel(std::vector<NativeMenuItem> items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(std::move(items))
{
    for (NativeMenuItem &item : m_items) {
        ContextMenuModel *sub = nullptr;
        if (item.type == u"submenu") {
            // The children move into the submodel, which is parented to this one and so is deleted
            // with it. The nested list is cleared because the submodel now holds those items.
            sub = new ContextMenuModel(std::move(item.submenu), this);
            item.submenu.clear();
            // A pick anywhere below reaches whoever listens to the root.
            connect(sub, &ContextMenuModel::picked, this, &ContextMenuModel::picked);
        }
        // Pushed for plain rows as well, as null, to keep m_submenus the same length as m_items:
        // data() uses one row number for both.
        m_submenus.push_back(sub);
    }
}

ContextMenuModel::~ContextMenuModel() = default;

ContextMenuModel *ContextMenuModel::build(
    const std::optional<ContextMenuSubmenu> &root, QObject *parent)
{
    // Only the root is tested for being empty; a nested submenu without entries still gets its row
    // and an empty model.
    if (!root || root->entries.empty())
        return nullptr;
    int nextId = 1;
    return new ContextMenuModel(convertMenuEntries(root->entries, nextId), parent);
}

int ContextMenuModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children here. Submenus are
    // reached through SubmenuRole instead.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContextMenuModel::data(const QModelIndex &index, int role) const
{
    // Both vectors are indexed unchecked below, so an index that is invalid, foreign or out of
    // range has to be turned away here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NativeMenuItem &item = m_items[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return item.label;
    case TypeRole:
        return item.type;
    case CheckedRole:
        return item.checked;
    case EnabledRole:
        return !item.disabled;
    case SubmenuRole:
        return QVariant::fromValue<QObject *>(m_submenus[std::size_t(index.row())]);
    default:
        return {};
    }
}

QHash<int, QByteArray> ContextMenuModel::roleNames() const
{
    return {{TypeRole, "type"}, {LabelRole, "label"}, {CheckedRole, "checked"},
        {EnabledRole, "enabled"}, {SubmenuRole, "submenu"}};
}

void ContextMenuModel::trigger(int row)
{
    if (row < 0 || row >= int(m_items.size()))
        return;
    const NativeMenuItem &item = m_items[std::size_t(row)];
    // Submenu rows carry no action and end here as well. A checkbox row is not flipped by a pick;
    // its checked state stays as built.
    if (item.disabled || !item.onClick)
        return;
    // The action may rebuild what owns this menu: it runs on a copy.
    const std::function<void()> action = item.onClick;
    action();
}

namespace {
ContextMenuEntry entryFromMap(const QVariantMap &map, std::shared_ptr<ContextMenuModel *> owner)
{
    const QString type = map.value(QStringLiteral("type"), QStringLiteral("normal")).toString();
    const QString label = map.value(QStringLiteral("label")).toString();
    const bool enabled = map.value(QStringLiteral("enabled"), true).toBool();
    // The key falls back to the label: {label: "Play"} reports "Play" when picked. Entries with
    // equal labels need their own keys to be told apart.
    const QString key = map.value(QStringLiteral("key"), label).toString();
    // The root model is made after its entries: the actions find it through `owner`.
    const auto pick = [owner, key] {
        if (*owner)
            Q_EMIT(*owner)->picked(key);
    };
    if (type == u"separator")
        return ContextMenuSeparator{};
    if (type == u"checkbox")
        return ContextMenuCheckItem{
            label, enabled, pick, map.value(QStringLiteral("checked")).toBool()};
    if (type == u"submenu") {
        ContextMenuSubmenu submenu;
        // Leaves the label unset when the map has none, so that convert() can put in its
        // substitute.
        if (map.contains(QStringLiteral("label")))
            submenu.label = label;
        for (const QVariant &child : map.value(QStringLiteral("entries")).toList())
            submenu.entries.push_back(entryFromMap(child.toMap(), owner));
        return submenu;
    }
    // An absent type, or one not matched above, ends up as an ordinary action.
    return ContextMenuAction{label, enabled, pick};
}
} // namespace

ContextMenuModel *ContextMenuModel::fromList(const QVariantList &entries, QObject *parent)
{
    // A shared box holding a plain pointer. Every action keeps the box, not the model, so the
    // model does not end up owning itself through its own items.
    auto owner = std::make_shared<ContextMenuModel *>(nullptr);
    ContextMenuSubmenu root;
    for (const QVariant &entry : entries)
        root.entries.push_back(entryFromMap(entry.toMap(), owner));
    // Null for an empty list. The box then stays null too.
    ContextMenuModel *model = build(root, parent);
    *owner = model;
    return model;
}

int choiceIndex(const QVariant &value, const QList<ChoiceOption> &options)
{
    // If several options hold an equal value, the first one wins.
    for (int i = 0; i < options.size(); ++i)
        if (options[i].value == value)
            return i;
    return -1;
}
