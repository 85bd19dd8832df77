#pragma once

#include <QObject>

class WindowContext;

// The options dialog opened from the File menu (and, later, the toolbar).
class OptionsController : public QObject {
    Q_OBJECT
public:
    explicit OptionsController(WindowContext& context, QObject* parent = nullptr);

    // Opens the dialog on `page` (an object name of its pages).
    void Preferences1Click();
    void ShowOptions(const QString& page);

private:
    WindowContext& context;
};
