#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM from a logout or `kill`, SIGINT from a
// terminal's Ctrl+C, SIGHUP when the terminal goes) into StopRequested on the event loop, so
// the program can end as it does when its window is closed. One at a time per process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

Q_SIGNALS:
    void StopRequested(int signal);

private:
    void Deliver();

    QSocketNotifier* notifier = nullptr;
};
