#pragma once

#include "core/util/instance_count.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The app's description of a context menu; pages build it each time the menu opens, so it
// always shows the current state (favourite, rating, queue).
struct ContextMenuAction
{
    QString label;
    bool enabled = true;
    std::function<void()> onClick;
};
struct ContextMenuCheckItem
{
    QString label;
    bool enabled = true;
    std::function<void()> onClick;
    bool checked = false;
};
struct ContextMenuSeparator
{
};
struct ContextMenuSubmenu;
using ContextMenuEntry = std::variant<ContextMenuAction, ContextMenuCheckItem, ContextMenuSeparator,
    ContextMenuSubmenu>;
// Also the root of a menu (its label is not shown).
struct ContextMenuSubmenu
{
    std::optional<QString> label;
    std::vector<ContextMenuEntry> entries;
};

// One item of a shown menu.
struct NativeMenuItem
{
    int id = 0;
    QString type; // "normal", "checkbox", "separator" or "submenu"
    QString label;
    bool checked = false;
    bool disabled = false;
    std::vector<NativeMenuItem> submenu;
    std::function<void()> onClick;
};

// The shown items of entries; every item gets a fresh id from `nextId`.
std::vector<NativeMenuItem> convertMenuEntries(
    const std::vector<ContextMenuEntry> &entries, int &nextId);

// A built menu as QML's Menu shows it: one row per item; a submenu row carries the model of its
// own items. Picking a row runs its action; the menu closes by itself.
class ContextMenuModel : public QAbstractListModel, private InstanceCount<ContextMenuModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("menus are built by their pages")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role { TypeRole = Qt::UserRole + 1, LabelRole, CheckedRole, EnabledRole, SubmenuRole };
    using InstanceCount<ContextMenuModel>::liveCount;

    explicit ContextMenuModel(std::vector<NativeMenuItem> items, QObject *parent = nullptr);
    // None when the root is none or has no entries: no menu is shown then.
    static ContextMenuModel *build(const std::optional<ContextMenuSubmenu> &root, QObject *parent);
    ~ContextMenuModel() override;

    int count() const { return int(m_items.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void trigger(int row);
    // The menu closed: the model goes (in a later turn, after the pick has run).
    Q_INVOKABLE void release() { deleteLater(); }
    // A menu described in QML (the gallery, simple pages): a list of {type, label, checked,
    // enabled, entries, key}; picking an item emits `picked` with its key.
    Q_INVOKABLE static ContextMenuModel *fromList(const QVariantList &entries, QObject *parent);

Q_SIGNALS:
    void picked(const QString &key);

private:
    std::vector<NativeMenuItem> m_items;
    std::vector<ContextMenuModel *> m_submenus; // children, by row (null for plain items)
};

// QML's way to menus described as lists (ContextMenus.fromList([...])).
class ContextMenusSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ContextMenus)
    QML_SINGLETON

public:
    using QObject::QObject;
    // The menu's model, owned by whoever shows it (none for an empty list).
    Q_INVOKABLE ContextMenuModel *fromList(const QVariantList &entries) const
    {
        return ContextMenuModel::fromList(entries, nullptr);
    }
};

// A choice among fixed values (the settings pages): the row of the option whose value equals the
// current one, -1 when none does.
struct ChoiceOption
{
    QVariant value;
    QString label;
    QString icon;
};
int choiceIndex(const QVariant &value, const QList<ChoiceOption> &options);
