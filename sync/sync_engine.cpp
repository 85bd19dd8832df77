#include "sync/sync_engine.h"

#include "alarms/snoozed_alarms.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/icalendar.h"
#include "store/dataset_session.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/task_uid.h"
#include "sync/caldav_client.h"
#include "sync/sync_mapping.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace {
// A to-do as the server has it now.
struct Remote {
    QString href;
    QString etag;
    QByteArray data;
    QStringList cells;
    QDateTime modified;
};

// A request to come: a to-do to create, to change or to delete.
struct Write {
    enum class Kind { Create, Change, Remove };
    Kind kind = Kind::Create;
    QString uid;
    QString href;
    QString etag;       // If-Match (Change, Remove)
    QStringList cells;  // what to send (Create, Change)
    QByteArray base;    // the server's copy to change property by property; empty: the whole to-do
    QStringList agreedBase;  // what the server's copy reads as (a change met on the way is
                             // told from it)
    int attempts = 0;
};

// Failures that end the sync, as every request after them would fail the same way: the
// network, the password, a certificate, the server's own trouble (5xx, a full disk). A to-do the
// server refuses (another 4xx) leaves the others to go on.
bool Stops(const DavError& e)
{
    return e.kind != DavErrorKind::Http || e.status == 401 || e.status >= 500 || e.status == 0;
}

// The collection's address with its closing slash, so that members resolve inside it.
QUrl CollectionUrl(const QString& text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

class SyncRun {
public:
    SyncRun(CalDavClient& client, const StringTable& tasks, const SyncState& state,
            const QDateTime& now, const QDateTime& localTime,
            const std::function<void(const SyncProgress&)>& progress, const std::atomic<bool>* stop,
            int attempts)
        : client(client)
        , tasks(tasks)
        , old(state)
        , now(now.toUTC())
        , localTime(localTime.isValid() ? localTime.toUTC() : now.toUTC())
        , progress(progress)
        , stop(stop)
        , attempts(attempts)
        , collection(CollectionUrl(state.account.collection))
    {
        out.state = state;
    }

    SyncOutcome Go();

private:
    bool Stopped()
    {
        if (stop && stop->load()) {
            out.stopped = true;
            return true;
        }
        return false;
    }
    void Report(SyncProgress::Step step, int done, int total)
    {
        if (progress)
            progress({step, done, total});
    }
    bool List();
    bool Fetch();
    void IndexLocal();
    bool AllAgreed() const;
    void Decide(const QString& uid, const SyncItem* s, int row);
    const QHash<QString, QString>& UidOfHref();
    void RunWrites();
    void TokenAfterWrites();
    void RunWrite(Write w);
    std::optional<Remote> FetchOne(const QString& href, bool& failed);
    void Merged(const QString& uid, const QStringList& local, const Remote& r,
                const QStringList* base, const QDateTime& localChange);
    void LocalUpdate(const QString& uid, const QStringList& after);
    void LocalAdd(const QStringList& cells);
    void Agreed(const QString& uid, const QString& href, const QString& etag,
                const QStringList& cells, bool own);
    void Pending(const QString& uid);
    void Fail(const DavError& e) { out.error = e; }
    QString NameOf(const QString& uid) const;

    QUrl Member(const QString& href) const { return CalDavClient::Resolve(collection, href); }
    QString NewHref(const QString& uid) const
    {
        return CalDavClient::HrefOf(collection.resolved(QUrl(MemberName(uid))));
    }
    QDateTime LocalChangeOf(const QString& uid) const
    {
        const auto it = old.items.constFind(uid);
        return it != old.items.cend() && it->localChange.isValid() ? it->localChange : localTime;
    }
    QStringList Local(int row) const { return RowCells(tasks, row); }

    CalDavClient& client;
    const StringTable& tasks;
    const SyncState& old;
    const QDateTime now;
    const QDateTime localTime;
    const std::function<void(const SyncProgress&)>& progress;
    const std::atomic<bool>* stop;
    const int attempts;
    const QUrl collection;
    SyncOutcome out;

    QHash<QString, int> localRows;        // UID: row of the table
    QHash<QString, QString> uidOfHref;    // from the state, made when needed
    QSet<QString> gone;                   // UIDs whose to-do the server no longer has
    QHash<QString, QString> listedEtags;  // href: entity tag, of the members to fetch
    QStringList toFetch;
    QHash<QString, Remote> remotes;  // UID: fetched to-do
    QString token, ctag;
    QList<Write> writes;
    QHash<QString, int> updateOf;  // UID: its entry in out.changes.updated
    QHash<QString, int> addOf;     // UID: its entry in out.changes.added
};

void SyncRun::IndexLocal()
{
    localRows.reserve(tasks.RowCount());
    for (int r = 0; r < tasks.RowCount(); ++r) {
        const QUtf8StringView uid = tasks.CellView(TaskField::Spare, r);
        if (uid.isEmpty() || IsBlankTaskRow(tasks, r))
            continue;
        // A repeat of a UID is not paired: the one above it is the task.
        const QString key = QString::fromUtf8(uid.data(), uid.size());
        if (!localRows.contains(key))
            localRows.insert(key, r);
    }
}

// The UIDs of the agreed members by href: made only when the server names members.
const QHash<QString, QString>& SyncRun::UidOfHref()
{
    if (uidOfHref.isEmpty() && !old.items.isEmpty()) {
        uidOfHref.reserve(old.items.size());
        for (auto it = old.items.cbegin(); it != old.items.cend(); ++it)
            uidOfHref.insert(it->href, it.key());
    }
    return uidOfHref;
}

bool SyncRun::List()
{
    Report(SyncProgress::Step::Listing, 0, 1);
    bool full = old.syncToken.isEmpty();
    QList<DavItem> changed;
    if (!full) {
        const DavSyncResult r = client.SyncCollection(collection, old.syncToken);
        if (r.outcome == DavSyncResult::Outcome::Failed) {
            Fail(r.error);
            return false;
        }
        if (r.outcome == DavSyncResult::Outcome::TokenRejected) {
            full = true;
        } else {
            changed = r.changed;
            token = r.token;
            ctag = old.ctag;
            for (const QString& href : r.removed) {
                if (const auto it = UidOfHref().constFind(href); it != UidOfHref().cend())
                    gone.insert(*it);
            }
        }
    }
    if (full) {
        const DavCollectionResult c = client.ReadCollection(collection);
        if (c.error.IsError()) {
            Fail(c.error);
            return false;
        }
        token = c.collection.supportsSyncCollection ? c.collection.syncToken : QString();
        ctag = c.collection.ctag;
        // Without a token the ctag tells whether anything changed since the last listing.
        const bool unchanged = old.syncToken.isEmpty() && !old.ctag.isEmpty() && ctag == old.ctag &&
                               old.lastSync.isValid();
        if (!unchanged) {
            if (Stopped())
                return false;
            const DavListResult l = client.ListTodos(collection);
            if (l.error.IsError()) {
                Fail(l.error);
                return false;
            }
            QSet<QString> listed;
            listed.reserve(l.items.size());
            for (const DavItem& item : l.items)
                listed.insert(item.href);
            for (auto it = old.items.cbegin(); it != old.items.cend(); ++it) {
                if (!listed.contains(it->href))
                    gone.insert(it.key());
            }
            changed = l.items;
        }
    }
    for (const DavItem& item : changed) {
        const auto uid = UidOfHref().constFind(item.href);
        if (uid != UidOfHref().cend() && !item.etag.isEmpty() &&
            old.items.value(*uid).etag == item.etag)
            continue;  // as agreed (the echo of the program's own write)
        listedEtags.insert(item.href, item.etag);
        toFetch.append(item.href);
    }
    return true;
}

bool SyncRun::Fetch()
{
    // A to-do changed here is changed on the server property by property, so another
    // program's copy is needed: fetched with the ones that changed there.
    QSet<QString> asked(toFetch.cbegin(), toFetch.cend());
    for (auto it = old.items.cbegin(); it != old.items.cend(); ++it) {
        if (it->own)
            continue;
        const int row = localRows.value(it.key(), -1);
        if (row < 0 || gone.contains(it.key()) || asked.contains(it->href) ||
            RowHasCells(tasks, row, it->agreedText))
            continue;
        asked.insert(it->href);
        toFetch.append(it->href);
    }
    if (toFetch.isEmpty())
        return true;
    if (Stopped())
        return false;
    Report(SyncProgress::Step::Fetching, 0, int(toFetch.size()));
    const DavMultigetResult got = client.Multiget(collection, toFetch);
    if (got.error.IsError()) {
        Fail(got.error);
        return false;
    }
    for (const QString& href : got.missing) {
        if (const auto it = UidOfHref().constFind(href); it != UidOfHref().cend())
            gone.insert(*it);
    }
    for (const DavObject& o : got.objects) {
        CalendarTodo todo = ReadTodoICalendar(o.data);
        const auto stateUid = UidOfHref().constFind(o.href);
        if (!todo.found) {
            // No to-do (an event, or a to-do without a UID): none of the tasks.
            if (stateUid != UidOfHref().cend())
                gone.insert(*stateUid);
            continue;
        }
        todo.task.resize(TaskTableColumns);
        const QString uid = todo.task[Col(TaskField::Spare)];
        if (stateUid != UidOfHref().cend() && *stateUid != uid)
            gone.insert(*stateUid);
        // Two members with one UID: the one the state knows, else the first.
        if (const auto there = remotes.constFind(uid);
            there != remotes.cend() && (stateUid == UidOfHref().cend() || *stateUid != uid))
            continue;
        Remote r{o.href, o.etag.isEmpty() ? listedEtags.value(o.href) : o.etag, o.data,
                 std::move(todo.task), todo.modified};
        remotes.emplace(uid, std::move(r));
        gone.remove(uid);
    }
    return true;
}

QString SyncRun::NameOf(const QString& uid) const
{
    const int row = localRows.value(uid, -1);
    if (row >= 0)
        return tasks.Cell(TaskField::TaskName, row);
    if (const auto r = remotes.constFind(uid); r != remotes.cend())
        return r->cells.value(Col(TaskField::TaskName));
    return uid;
}

void SyncRun::LocalUpdate(const QString& uid, const QStringList& after)
{
    if (const auto add = addOf.constFind(uid); add != addOf.cend()) {
        out.changes.added[*add] = after;
        return;
    }
    if (const auto it = updateOf.constFind(uid); it != updateOf.cend()) {
        out.changes.updated[*it].after = after;
        return;
    }
    const int row = localRows.value(uid, -1);
    if (row < 0) {
        LocalAdd(after);
        return;
    }
    updateOf.insert(uid, int(out.changes.updated.size()));
    out.changes.updated.append({Local(row), after});
}

void SyncRun::LocalAdd(const QStringList& cells)
{
    addOf.insert(cells.value(Col(TaskField::Spare)), int(out.changes.added.size()));
    out.changes.added.append(cells);
}

void SyncRun::Agreed(const QString& uid, const QString& href, const QString& etag,
                     const QStringList& cells, bool own)
{
    SyncItem& item = out.state.items[uid];
    item.href = href;
    item.etag = etag;
    item.agreedText = JoinCells(cells);
    item.own = own;
    item.localChange = QDateTime();
}

// The local change waits for the next sync: it keeps the time it was first seen.
void SyncRun::Pending(const QString& uid)
{
    const auto it = out.state.items.find(uid);
    if (it != out.state.items.end() && !it->localChange.isValid())
        it->localChange = LocalChangeOf(uid);
}

// Both sides changed the task (or, without an agreement, both have it and they differ).
void SyncRun::Merged(const QString& uid, const QStringList& local, const Remote& r,
                     const QStringList* base, const QDateTime& localChange)
{
    const TaskMerge merge = MergeTask(base, local, localChange, r.cells, r.modified);
    if (merge.conflicts > 0)
        ++out.counts.conflicts;
    if (merge.cells != local) {
        LocalUpdate(uid, merge.cells);
        ++out.counts.received;
    }
    // Agreed for now is what the server has; the merged task goes to it next.
    Agreed(uid, r.href, r.etag, r.cells, false);
    if (ServerForm(merge.cells) == r.cells) {
        Agreed(uid, r.href, r.etag, merge.cells, false);
        return;
    }
    out.state.items[uid].localChange = localChange;
    writes.append({Write::Kind::Change, uid, r.href, r.etag, merge.cells, r.data, r.cells, 0});
}

// One task, by its UID: `s` as last agreed (none: never), `row` its row here (-1: none).
void SyncRun::Decide(const QString& uid, const SyncItem* s, int row)
{
    const bool agreed = s != nullptr;
    const auto rit = remotes.constFind(uid);
    const Remote* r = rit != remotes.cend() ? &*rit : nullptr;
    const bool isGone = !r && gone.contains(uid);

    if (!agreed) {
        if (row >= 0 && !r) {
            writes.append(
                {Write::Kind::Create, uid, NewHref(uid), QString(), Local(row), {}, {}, 0});
        } else if (row >= 0) {
            // Both have it with no agreement (a sync state lost, a first sync of two copies).
            const QStringList local = Local(row);
            if (ServerForm(local) == r->cells)
                Agreed(uid, r->href, r->etag, local, false);
            else
                Merged(uid, local, *r, nullptr, localTime);
        } else if (r) {
            LocalAdd(r->cells);
            ++out.counts.received;
            Agreed(uid, r->href, r->etag, r->cells, false);
        }
        return;
    }

    const bool localSame = row >= 0 && RowHasCells(tasks, row, s->agreedText);
    const bool remoteMoved = r && (r->etag.isEmpty() || r->etag != s->etag);
    // A new entity tag need not be a change: the same task as it was agreed.
    QStringList base;
    bool remoteChanged = false;
    if (remoteMoved) {
        base = SplitCells(s->agreedText);
        remoteChanged = r->cells != ServerForm(base);
    }

    if (row >= 0) {
        if (isGone) {
            if (localSame) {
                out.changes.deleted.append(Local(row));
                ++out.counts.deletedHere;
                out.state.items.remove(uid);
            } else {
                // Changed here, deleted there: kept with the change.
                out.state.items.remove(uid);
                writes.append(
                    {Write::Kind::Create, uid, NewHref(uid), QString(), Local(row), {}, {}, 0});
            }
            return;
        }
        if (remoteChanged && localSame) {
            LocalUpdate(uid, r->cells);
            ++out.counts.received;
            Agreed(uid, r->href, r->etag, r->cells, false);
            return;
        }
        if (remoteChanged) {
            Merged(uid, Local(row), *r, &base, LocalChangeOf(uid));
            return;
        }
        if (r) {
            // The server's copy, as agreed or fetched to be changed.
            SyncItem& item = out.state.items[uid];
            item.etag = r->etag;
            item.href = r->href;
            item.own = item.own && !remoteMoved;
        }
        if (localSame) {
            if (s->localChange.isValid())
                out.state.items[uid].localChange = QDateTime();
            return;
        }
        Pending(uid);
        const SyncItem& item = out.state.items[uid];
        Write w{Write::Kind::Change, uid, item.href, item.etag, Local(row), {}, {}, 0};
        if (!item.own && r)
            w.base = r->data;
        w.agreedBase = r ? r->cells : ServerForm(SplitCells(s->agreedText));
        writes.append(std::move(w));
        return;
    }

    // Deleted here.
    if (isGone) {
        out.state.items.remove(uid);
        return;
    }
    if (remoteChanged) {
        // Changed there: kept with the change.
        LocalAdd(r->cells);
        ++out.counts.received;
        Agreed(uid, r->href, r->etag, r->cells, false);
        return;
    }
    Write w{Write::Kind::Remove, uid, r ? r->href : s->href, r ? r->etag : s->etag, {}, {}, {}, 0};
    w.agreedBase = ServerForm(SplitCells(s->agreedText));
    writes.append(std::move(w));
}

std::optional<Remote> SyncRun::FetchOne(const QString& href, bool& failed)
{
    failed = false;
    const DavMultigetResult got = client.Multiget(collection, {href});
    if (got.error.IsError()) {
        Fail(got.error);
        failed = true;
        return std::nullopt;
    }
    for (const DavObject& o : got.objects) {
        CalendarTodo todo = ReadTodoICalendar(o.data);
        if (!todo.found)
            continue;
        todo.task.resize(TaskTableColumns);
        return Remote{o.href, o.etag, o.data, std::move(todo.task), todo.modified};
    }
    return std::nullopt;
}

void SyncRun::RunWrite(Write w)
{
    for (;;) {
        if (++w.attempts > attempts) {
            out.problems.append(MessageText(msg::SyncKeptChanging).arg(NameOf(w.uid)));
            Pending(w.uid);
            return;
        }
        DavWriteResult result;
        if (w.kind == Write::Kind::Remove) {
            result = client.Delete(Member(w.href), w.etag);
        } else {
            const QByteArray text =
                w.base.isEmpty() ? TodoText(w.cells, now) : UpdatedTodoText(w.base, w.cells, now);
            result = client.Put(Member(w.href), text,
                                w.kind == Write::Kind::Create ? QString() : w.etag);
        }
        if (result.error.IsError()) {
            if (Stops(result.error)) {
                Fail(result.error);
            } else {
                out.problems.append(
                    MessageText(msg::SyncTodoRefused).arg(NameOf(w.uid), result.error.message));
            }
            Pending(w.uid);
            return;
        }
        if (result.outcome == DavWriteResult::Outcome::Done ||
            result.outcome == DavWriteResult::Outcome::NotFound) {
            if (w.kind == Write::Kind::Remove) {
                out.state.items.remove(w.uid);
                if (result.outcome == DavWriteResult::Outcome::Done)
                    ++out.counts.deletedThere;
            } else {
                Agreed(w.uid, w.href, result.etag, w.cells, w.base.isEmpty());
                ++out.counts.sent;
            }
            return;
        }
        // 412: the server's copy is not the one this write was made for (or, for a new one,
        // there is one already). What it holds now decides.
        bool failed = false;
        const std::optional<Remote> there = FetchOne(w.href, failed);
        if (failed) {
            Pending(w.uid);
            return;
        }
        if (!there || there->cells.value(Col(TaskField::Spare)) != w.uid) {
            if (w.kind == Write::Kind::Remove) {
                out.state.items.remove(w.uid);
                return;
            }
            if (there) {
                // Another to-do has the address: a new one of this task elsewhere.
                w.href = CalDavClient::HrefOf(collection.resolved(QUrl(MemberName(NewTaskUid()))));
            }
            w.kind = Write::Kind::Create;
            w.base.clear();
            out.state.items.remove(w.uid);
            continue;
        }
        const bool changedThere = w.agreedBase.isEmpty() || there->cells != w.agreedBase;
        if (w.kind == Write::Kind::Remove) {
            if (changedThere) {
                // Deleted here, changed there: kept with the change.
                LocalAdd(there->cells);
                ++out.counts.received;
                Agreed(w.uid, there->href, there->etag, there->cells, false);
                return;
            }
            w.etag = there->etag;
            continue;
        }
        if (changedThere) {
            const QStringList base = w.agreedBase;
            const TaskMerge merge = MergeTask(w.agreedBase.isEmpty() ? nullptr : &base, w.cells,
                                              LocalChangeOf(w.uid), there->cells, there->modified);
            if (merge.conflicts > 0)
                ++out.counts.conflicts;
            if (merge.cells != w.cells) {
                LocalUpdate(w.uid, merge.cells);
                ++out.counts.received;
            }
            w.cells = merge.cells;
            Agreed(w.uid, there->href, there->etag, there->cells, false);
            if (ServerForm(w.cells) == there->cells) {
                Agreed(w.uid, there->href, there->etag, w.cells, false);
                return;
            }
        }
        w.kind = Write::Kind::Change;
        w.href = there->href;
        w.etag = there->etag;
        w.base = there->data;
        w.agreedBase = there->cells;
    }
}

void SyncRun::RunWrites()
{
    for (int i = 0; i < int(writes.size()); ++i) {
        // Reported first: a caller may stop the sync before its first write.
        Report(SyncProgress::Step::Writing, i, int(writes.size()));
        if (Stopped())
            return;
        RunWrite(writes[i]);
        if (out.error.IsError())
            return;
    }
}

// The token was given before the writes: a to-do made after it and deleted by someone else
// before the next sync would be in no list of changes since. A token from after the writes is
// kept when what changed since the first one is just what this sync wrote; else the next sync
// lists every member.
void SyncRun::TokenAfterWrites()
{
    if (out.state.syncToken.isEmpty() || Stopped())
        return;
    const DavSyncResult r = client.SyncCollection(collection, out.state.syncToken);
    bool ours = r.outcome == DavSyncResult::Outcome::Ok;
    QHash<QString, QString> etags;
    for (auto it = out.state.items.cbegin(); ours && it != out.state.items.cend(); ++it)
        etags.insert(it->href, it->etag);
    for (const DavItem& item : r.changed)
        ours = ours && !item.etag.isEmpty() && etags.value(item.href) == item.etag;
    for (const QString& href : r.removed)
        ours = ours && !etags.contains(href);
    out.state.syncToken = ours ? r.token : QString();
    if (!ours)
        out.state.ctag.clear();
}

// Whether the table holds every agreed task as agreed and no other, by their digests.
bool SyncRun::AllAgreed() const
{
    if (old.agreedDigest == 0 || !toFetch.isEmpty() || !gone.isEmpty())
        return false;
    quint64 sum = 0;
    qsizetype count = 0;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (tasks.CellView(TaskField::Spare, r).isEmpty() || IsBlankTaskRow(tasks, r))
            continue;
        sum += RowDigest(tasks, r);
        ++count;
    }
    return count == old.items.size() && sum == old.agreedDigest;
}

SyncOutcome SyncRun::Go()
{
    const bool listed = !Stopped() && List();
    // Nothing changed there, nothing here: nothing to decide.
    if (listed && AllAgreed()) {
        out.state.syncToken = token;
        out.state.ctag = ctag;
        out.state.lastSync = now;
        out.state.lastError.clear();
        out.state.lastErrorTime = QDateTime();
        return std::move(out);
    }
    if (listed)
        IndexLocal();
    if (!listed || !Fetch()) {
        // Nothing was changed on either side.
        out.state = old;
        out.state.lastError = out.stopped ? QString() : out.error.message;
        out.state.lastErrorTime = out.stopped ? old.lastErrorTime : now;
        return std::move(out);
    }
    out.state.syncToken = token;
    out.state.ctag = ctag;

    // Each UID once: the agreed ones, then the new ones here, then the new ones there.
    std::vector<bool> decided(size_t(tasks.RowCount()));
    for (auto it = old.items.cbegin(); it != old.items.cend(); ++it) {
        const int row = localRows.value(it.key(), -1);
        if (row >= 0)
            decided[size_t(row)] = true;
        Decide(it.key(), &*it, row);
    }
    for (auto it = localRows.cbegin(); it != localRows.cend(); ++it) {
        if (!decided[size_t(*it)])
            Decide(it.key(), nullptr, *it);
    }
    for (auto it = remotes.cbegin(); it != remotes.cend(); ++it) {
        if (!localRows.contains(it.key()) && !old.items.contains(it.key()))
            Decide(it.key(), nullptr, -1);
    }
    RunWrites();
    if (!writes.isEmpty() && !out.error.IsError())
        TokenAfterWrites();

    if (!out.state.items.isSharedWith(old.items) || old.agreedDigest == 0)
        out.state.agreedDigest = AgreedDigest(out.state.items);
    if (out.error.IsError()) {
        const SyncCounts& n = out.counts;
        const bool did = n.sent + n.deletedThere > 0 || !out.changes.IsEmpty();
        out.state.lastError =
            did ? MessageText(msg::SyncStoppedPartWay).arg(out.error.message) : out.error.message;
        out.state.lastErrorTime = now;
    } else if (!out.stopped) {
        out.state.lastSync = now;
        out.state.lastError = out.problems.join(u' ');
        out.state.lastErrorTime = out.problems.isEmpty() ? QDateTime() : now;
    }
    return std::move(out);
}
}  // namespace

SyncEngine::SyncEngine(CalDavClient& client)
    : client(client)
{
}

SyncOutcome SyncEngine::Run(const StringTable& tasks, const SyncState& state, const QDateTime& now,
                            const QDateTime& localChangeTime)
{
    SyncRun run(client, tasks, state, now, localChangeTime, progress, stop, writeAttempts);
    return run.Go();
}

QList<int> PrepareSyncUids(StringTable& tasks, SnoozedAlarms* snoozes)
{
    // The snoozes are found by the old cells, then set again for the new UID.
    const StringTable before = tasks;
    QList<int> given = GiveTasksUids(tasks);
    if (!snoozes || snoozes->IsEmpty())
        return given;
    for (int row : given) {
        const QDateTime until = snoozes->Find(before, row);
        if (!until.isValid())
            continue;
        snoozes->Clear(before, row);
        snoozes->Snooze(tasks, row, until);
    }
    return given;
}

int CountLocalChanges(const StringTable& tasks, const SyncState& state)
{
    int changes = 0;
    QSet<QString> seen;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (IsBlankTaskRow(tasks, r))
            continue;
        const QString uid = tasks.Cell(TaskField::Spare, r);
        const auto it =
            uid.isEmpty() || seen.contains(uid) ? state.items.cend() : state.items.constFind(uid);
        if (!uid.isEmpty())
            seen.insert(uid);
        if (it == state.items.cend() || !RowHasCells(tasks, r, it->agreedText))
            ++changes;
    }
    for (auto it = state.items.cbegin(); it != state.items.cend(); ++it) {
        if (!seen.contains(it.key()))
            ++changes;
    }
    return changes;
}

bool CommitSyncOutcome(DatasetSession& session, const SyncOutcome& outcome, const QDateTime& now,
                       SyncApplied* applied, QString* error)
{
    Workspace& ws = session.Work();
    const SyncApplied done = ApplySyncChanges(ws.tasks, outcome.changes, now);
    if (applied)
        *applied = done;
    if (done.Any() || done.kept > 0) {
        RemoveBlankRows(ws.tasks);
        if (!session.WriteTasks(error))
            return false;
    }
    return SaveSyncState(ws.DataPath, outcome.state, error);
}

QString SyncSummaryText(const SyncCounts& c)
{
    return MessageText(msg::SyncSummary)
        .arg(c.sent)
        .arg(c.received)
        .arg(c.deletedHere)
        .arg(c.deletedThere)
        .arg(c.conflicts);
}
