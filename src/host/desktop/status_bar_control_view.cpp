/*
 * Keeps the strip in one of two states, lyric line or control buttons, and works out where the
 * buttons stand. Hovering calls showControlButtons, which computes the slots from the stored names
 * and current width; leaving clears them again. The names outlive the slots, so a list set while
 * the lyric shows is laid out at the next hover. Clicks are passed on through the two callbacks,
 * which may be unset.
 */
#include "status_bar_control_view.h"

#include <QVariantMap>

#include <cstdio>

namespace {
const QStringList buttonNames{QStringLiteral("pause"), QStringLiteral("play"),
    QStringLiteral("previous"), QStringLiteral("next"), QStringLiteral("love"),
    QStringLiteral("unlove")};
} // namespace

StatusBarControlView::StatusBarControlView(double width, QObject *parent)
    : StatusBarControlView(width, std::make_unique<MarqueeView>(), parent)
{
}

StatusBarControlView::StatusBarControlView(
    double width, std::unique_ptr<MarqueeView> lyricView, QObject *parent)
    : QObject(parent)
    , m_lyricView(std::move(lyricView))
    , m_width(width)
{
    m_lyricView->setFrameWidth(width - buttonWidth());
}

StatusBarControlView::~StatusBarControlView() = default;

bool StatusBarControlView::isButtonName(const QString &name)
{
    return buttonNames.contains(name);
}

QList<ControlButtonSlot> StatusBarControlView::layoutControlButtons(
    const QStringList &names, double width, double buttonWidth)
{
    QList<ControlButtonSlot> slots;
    const qsizetype n = names.size();
    if (n == 0)
        return slots;
    // With width 300, three buttons of 26 and gaps of 4, x0 is 300 - 104 - 12 = 184. The buttons
    // stand at 184, 214 and 244; the last ends at 270, and the app button starts at 274.
    const double x0 = width - double(n + 1) * buttonWidth - gap * double(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString &name = names.at(i);
        if (!isButtonName(name)) {
            std::puts("no button added.");
            continue;
        }
        // One button per name: placing it again moves it to the later slot.
        slots.removeIf([&name](const ControlButtonSlot &slot) { return slot.name == name; });
        // The place comes from the index in the given list, so a skipped name still takes up its
        // room.
        slots.append({name, x0 + double(i) * (buttonWidth + gap)});
    }
    return slots;
}

void StatusBarControlView::setFrameWidth(double width)
{
    if (width != m_width) {
        m_width = width;
        Q_EMIT frameChanged();
    }
    m_lyricView->setFrameWidth(width - buttonWidth());
    // Slot positions are measured from the right end, so visible buttons must be laid out again
    // for the new width.
    if (!m_lyricVisible)
        showControlButtons();
}

void StatusBarControlView::setDisplayedButtons(const QStringList &buttons)
{
    m_displayedButtons = buttons;
    if (!m_lyricVisible)
        showControlButtons();
    else
        Q_EMIT buttonsChanged();
}

QVariantList StatusBarControlView::buttonSlotList() const
{
    QVariantList list;
    for (const ControlButtonSlot &slot : m_slots)
        list.append(
            QVariantMap{{QStringLiteral("name"), slot.name}, {QStringLiteral("x"), slot.x}});
    return list;
}

void StatusBarControlView::showControlButtons()
{
    m_slots = layoutControlButtons(m_displayedButtons, m_width, buttonWidth());
    m_lyricVisible = false;
    Q_EMIT buttonsChanged();
}

void StatusBarControlView::removeControlButtons()
{
    m_slots.clear();
    Q_EMIT buttonsChanged();
}

void StatusBarControlView::mouseEntered()
{
    showControlButtons();
}

void StatusBarControlView::mouseExited()
{
    // Set before the slots are cleared, so the one buttonsChanged sent there reports both changes.
    m_lyricVisible = true;
    removeControlButtons();
}

void StatusBarControlView::press(const QString &name)
{
    if (isButtonName(name) && onControled)
        onControled(name);
}

void StatusBarControlView::pressAppButton()
{
    if (toggleAppWindow)
        toggleAppWindow();
}
