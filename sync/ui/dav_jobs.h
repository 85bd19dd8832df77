#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

class QThread;

// Work that waits on a server or a password command, each job on a thread of its own, so that
// the window never waits for it. A job makes what it needs on its thread (a CalDavClient belongs
// to the thread that made it) and its result goes to `done`, which runs on this object's thread
// once the job is over; a job still running when this object goes is told to stop and waited
// for, and its `done` never runs. The secret store is no job's: it is asked on the window's
// thread.
class DavJobs : public QObject {
    Q_OBJECT
public:
    using StopFlag = std::shared_ptr<std::atomic<bool>>;

    explicit DavJobs(QObject* parent = nullptr);
    ~DavJobs() override;

    // The job's stop flag: set, its requests are broken off (DavOptions::stop).
    template <typename Result>
    StopFlag Run(std::function<Result(const std::atomic<bool>& stop)> job,
                 std::function<void(const Result&)> done)
    {
        return Start(
            [this, job = std::move(job), done = std::move(done)](const std::atomic<bool>& stop) {
                const Result result = job(stop);
                // Queued to this object: dropped with it should it go first.
                QMetaObject::invokeMethod(
                    this, [done, result] { done(result); }, Qt::QueuedConnection);
            });
    }

    bool Busy() const { return !jobs.empty(); }
    void StopAll();
    // Waits for the running jobs until the deadline and runs the `done` of those that ended, at
    // once and nothing else with them; false when one is still running.
    bool WaitFor(QDeadlineTimer deadline);

private:
    struct Job {
        QThread* thread = nullptr;
        StopFlag stop;
    };
    StopFlag Start(std::function<void(const std::atomic<bool>&)> work);
    void Ended(QThread* thread);

    std::list<Job> jobs;
};
