#pragma once

#include <QObject>

class WindowContext;

// The File menu's export and import commands (and the toolbar's export button).
class ExchangeController : public QObject {
    Q_OBJECT
public:
    explicit ExchangeController(WindowContext& context, QObject* parent = nullptr);

    void exportTasks();
    void importTasks();

private:
    WindowContext& context;
};
