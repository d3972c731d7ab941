#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vantry {

// The search field with its magnifier and, while text is entered, a clear button. Escape clears the text.
class SearchRow : public QWidget
{
    Q_OBJECT

public:
    explicit SearchRow(QWidget *parent = nullptr);

    QString query() const;
    void clearQuery();
    void focusSearchField();
    QLineEdit *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void queryChanged(const QString &query);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QToolButton *m_clear;
};

} // namespace vantry
