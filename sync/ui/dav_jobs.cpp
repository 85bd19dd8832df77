#include "sync/ui/dav_jobs.h"

#include <QCoreApplication>
#include <QThread>

DavJobs::DavJobs(QObject* parent)
    : QObject(parent)
{
}

DavJobs::~DavJobs()
{
    // A stopped job ends within moments (its request is broken off); one running a password
    // command ends when the command's own time limit does.
    StopAll();
    for (Job& job : jobs) {
        job.thread->wait();
        delete job.thread;
    }
}

DavJobs::StopFlag DavJobs::Start(std::function<void(const std::atomic<bool>&)> work)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([work = std::move(work), stop] { work(*stop); });
    jobs.push_back({thread, stop});
    // Queued after the job's result, so `done` has run when the job is forgotten.
    connect(thread, &QThread::finished, this, [this, thread] { Ended(thread); });
    thread->start();
    return stop;
}

void DavJobs::Ended(QThread* thread)
{
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (it->thread == thread) {
            thread->wait();
            delete thread;
            jobs.erase(it);
            return;
        }
    }
}

void DavJobs::StopAll()
{
    for (Job& job : jobs)
        job.stop->store(true);
}

bool DavJobs::WaitFor(QDeadlineTimer deadline)
{
    bool all = true;
    for (Job& job : jobs)
        all = job.thread->wait(deadline) && all;
    // Only this object's queued calls: the results and the ends of the jobs, no other event.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return all;
}
