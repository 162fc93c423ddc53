#pragma once

#include <QString>

class QWidget;

// Every modal dialog and message box of the main window goes through this seam, so
// that tests can answer them. The default implementation shows Qt's standard ones.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An empty result means the user cancelled. The start folder is always empty.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // An information box with a single Ok button.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question box with Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
};

class QtDialogs : public Dialogs {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
};
