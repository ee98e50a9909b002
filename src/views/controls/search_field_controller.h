#pragma once

#include "core/util/debouncer.h"
#include "core/util/instance_count.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The logic of the search box: the page's callback runs once, 500 ms after the last change of
// the text; the clear button shows while there is text. A pending callback is dropped when the
// field goes.
class SearchFieldController : public QObject, private InstanceCount<SearchFieldController>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool clearVisible READ clearVisible NOTIFY textChanged)

public:
    static constexpr int delayMs = 500;
    using InstanceCount<SearchFieldController>::liveCount;

    explicit SearchFieldController(QObject *parent = nullptr);
    // Tests: the timer of the delay.
    SearchFieldController(std::unique_ptr<Timer> timer, QObject *parent = nullptr);
    ~SearchFieldController() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool clearVisible() const { return !m_text.isEmpty(); }
    bool pending() const { return m_debouncer.isPending(); }

    // Empties the text and runs the delayed callback (also when it was empty).
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void textChanged();
    // The page's change callback: the text settled.
    void searchChanged(const QString &text);

private:
    QString m_text;
    Debouncer m_debouncer;
};
