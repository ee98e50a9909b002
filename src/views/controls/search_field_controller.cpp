/*
 * Holds the search text and reports it through a debouncer, so quick edits end in one
 * searchChanged.
 */
#include "views/controls/search_field_controller.h"

SearchFieldController::SearchFieldController(QObject *parent)
    : SearchFieldController(std::make_unique<QtTimer>(), parent)
{
}

// The callback reads m_text when the delay ends: "a", "ab", "abc" typed quickly report "abc" once.
SearchFieldController::SearchFieldController(std::unique_ptr<Timer> timer, QObject *parent)
    : QObject(parent)
    , m_debouncer(
          delayMs, [this] { Q_EMIT searchChanged(m_text); }, std::move(timer))
{
}

SearchFieldController::~SearchFieldController()
{
    m_debouncer.cancel();
}

void SearchFieldController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    m_debouncer.call();
}

void SearchFieldController::clear()
{
    if (!m_text.isEmpty()) {
        m_text.clear();
        Q_EMIT textChanged();
    }
    m_debouncer.call();
}
