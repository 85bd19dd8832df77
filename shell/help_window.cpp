/*
 * Shows the program's help in one shared window that is built on demand. The functions in Help get
 * the window from Obtain(), which reads the shipped HTML file, has ParseHelpFile() cut it into
 * topics and passes these to a new HelpWindow. The contents list, index, search results and links
 * inside the text all end in ShowIndex(), mostly by way of a topic ID looked up in ShowTopic().
 * Closing the window deletes it, so the next request reads the file again.
 */
#include "shell/help_window.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "settings/form_placement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

// Cuts the file at its marker comments. "<!-- topic: print | Printing | paper; printer -->" starts
// a topic with ID "print", title "Printing" and keywords "paper" and "printer"; its body runs to
// the next marker. Text before the first marker is dropped, and a file without markers gives an
// empty list.
QList<HelpTopic> ParseHelpFile(const QString& html)
{
    static const QRegularExpression marker(
        QStringLiteral("<!--\\s*topic:\\s*([^|]*)\\|([^|]*)\\|([^>]*?)-->"));
    QList<HelpTopic> topics;
    auto it = marker.globalMatch(html);
    qsizetype previousEnd = -1;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A topic's end is known only when the next marker turns up, so each match completes the
        // topic before it. At the first match previousEnd is still -1 and there is nothing to
        // complete.
        if (previousEnd >= 0 && !topics.isEmpty())
            topics.last().html = html.mid(previousEnd, m.capturedStart() - previousEnd);
        HelpTopic t;
        t.id = m.captured(1).trimmed();
        t.title = m.captured(2).trimmed();
        for (const QString& k : m.captured(3).split(u';', Qt::SkipEmptyParts)) {
            if (!k.trimmed().isEmpty())
                t.keywords.append(k.trimmed());
        }
        topics.append(t);
        previousEnd = m.capturedEnd();
    }
    // The last topic has no marker after it; it ends at the closing body tag, or at the end of the
    // text if that tag is absent.
    if (!topics.isEmpty()) {
        qsizetype end = html.indexOf(QLatin1String("</body>"), previousEnd, Qt::CaseInsensitive);
        if (end < 0)
            end = html.size();
        topics.last().html = html.mid(previousEnd, end - previousEnd);
    }
    return topics;
}

HelpWindow::HelpWindow(const QList<HelpTopic>& topicList, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , topics(topicList)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tasklane PRO Help"));
    resize(820, 560);

    auto* splitter = new QSplitter(this);
    tabs = new QTabWidget(splitter);
    contents = new QListWidget;
    contents->setObjectName(QStringLiteral("lbContents"));
    for (const HelpTopic& t : topics)
        contents->addItem(t.title);
    tabs->addTab(contents, QStringLiteral("&Contents"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexFilter = new QLineEdit;
    indexFilter->setPlaceholderText(QStringLiteral("Type a keyword"));
    index = new QListWidget;
    indexLayout->addWidget(indexFilter);
    indexLayout->addWidget(index);
    tabs->addTab(indexPage, QStringLiteral("&Index"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchRow = new QHBoxLayout;
    searchText = new QLineEdit;
    searchText->setPlaceholderText(QStringLiteral("Words to find"));
    auto* searchButton = new QPushButton(QStringLiteral("&Search"));
    searchRow->addWidget(searchText);
    searchRow->addWidget(searchButton);
    searchResults = new QListWidget;
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(searchResults);
    tabs->addTab(searchPage, QStringLiteral("&Search"));

    browser = new QTextBrowser(splitter);
    // The browser must not follow links itself: topics are not files, so anchorClicked has to turn
    // a link into a topic.
    browser->setOpenLinks(false);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({230, 590});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // The row equals the topic's position because the list was filled in topic order. Row -1 means
    // that no row is current.
    connect(contents, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < topics.size())
            ShowIndex(row);
    });
    connect(indexFilter, &QLineEdit::textChanged, this, &HelpWindow::FillIndex);
    connect(index, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
    connect(index, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
    connect(searchButton, &QPushButton::clicked, this, &HelpWindow::RunSearch);
    connect(searchText, &QLineEdit::returnPressed, this, &HelpWindow::RunSearch);
    connect(searchResults, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
    // Only a bare fragment is followed: "#print" shows the topic "print", while a link with a
    // scheme or a path does nothing.
    connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            ShowTopic(url.fragment());
    });
    FillIndex(QString());
}

// Rebuilds the index from titles and keywords, each row carrying its topic's ID, so one topic can
// appear under several words. The filter is a prefix and ignores case: "pr" keeps "Printing" and
// "printer" but not "Paper". An empty filter keeps every entry.
void HelpWindow::FillIndex(const QString& filter)
{
    index->clear();
    QList<QPair<QString, QString>> entries;
    for (const HelpTopic& t : topics) {
        entries.append({t.title, t.id});
        for (const QString& k : t.keywords)
            entries.append({k, t.id});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& e : entries) {
        if (!filter.isEmpty() && !e.first.startsWith(filter, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(e.first, index);
        item->setData(Qt::UserRole, e.second);
    }
}

// Returns the IDs, in topic order, of the topics that contain every word, in any order and
// ignoring case. Parts of words count, so "print" also finds "printer". Blank input finds nothing.
QStringList HelpWindow::Search(const QString& words) const
{
    const QStringList wanted =
        words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList ids;
    if (wanted.isEmpty())
        return ids;
    for (const HelpTopic& t : topics) {
        QTextDocument doc;
        doc.setHtml(t.html);
        // Searching the plain text keeps tag names and attributes from matching. The space stops a
        // match from running from the title into the body.
        const QString text = t.title + u' ' + doc.toPlainText();
        bool all = true;
        for (const QString& w : wanted)
            all = all && text.contains(w, Qt::CaseInsensitive);
        if (all)
            ids.append(t.id);
    }
    return ids;
}

void HelpWindow::RunSearch()
{
    searchResults->clear();
    for (const QString& id : Search(searchText->text())) {
        for (const HelpTopic& t : topics) {
            if (t.id == id) {
                auto* item = new QListWidgetItem(t.title, searchResults);
                item->setData(Qt::UserRole, id);
            }
        }
    }
}

// Expects a valid position; callers check the range first, as nothing is checked here.
void HelpWindow::ShowIndex(int topicIndex)
{
    const HelpTopic& t = topics[topicIndex];
    current = t.id;
    browser->setHtml(t.html);
    if (contents->currentRow() != topicIndex) {
        // Setting the row would emit currentRowChanged, whose handler calls this method again and
        // would load the same page twice.
        const QSignalBlocker block(contents);
        contents->setCurrentRow(topicIndex);
    }
}

// Two full passes let an exact match win over an earlier one that differs in case: with the IDs
// "Print" and "print" in that order, "print" shows the second. If neither pass finds the ID, the
// page stays as it was and the result is false.
bool HelpWindow::ShowTopic(const QString& id)
{
    for (int i = 0; i < topics.size(); ++i) {
        if (topics[i].id == id) {
            ShowIndex(i);
            return true;
        }
    }
    // Topic IDs are matched exactly first, then without regard to case.
    for (int i = 0; i < topics.size(); ++i) {
        if (topics[i].id.compare(id, Qt::CaseInsensitive) == 0) {
            ShowIndex(i);
            return true;
        }
    }
    return false;
}

void HelpWindow::ShowContents()
{
    tabs->setCurrentIndex(0);
    if (!topics.isEmpty())
        ShowIndex(0);
}

namespace {
// Turns null by itself when the window is deleted, which is how Obtain() notices that it was
// closed.
QPointer<HelpWindow> window;
SettingsStore* helpStore = nullptr;

HelpWindow* Obtain()
{
    if (!window) {
        QByteArray bytes;
        ReadWholeFile(JoinPath(JoinPath(ShippedFilesFolder(), QStringLiteral("help")),
                               QStringLiteral("tlanepro.html")),
                      bytes);
        QList<HelpTopic> topics = ParseHelpFile(QString::fromUtf8(bytes));
        if (topics.isEmpty())
            topics.append(HelpTopic{QStringLiteral("contents"),
                                    QStringLiteral("Help"),
                                    {},
                                    QStringLiteral("<p>The help file could not be found.</p>")});
        window = new HelpWindow(topics);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The store is looked at only while a window is being built, so Install() has to come
        // before the first help request for the placement to apply to that window.
        if (helpStore)
            new FormPlacement(window, *helpStore, QStringLiteral("HelpForm"));
    }
    return window;
}

// show() alone would leave a window that is already open behind the others.
void Present(HelpWindow* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}
}  // namespace

namespace Help {
// Keeps the bare pointer without owning it, so the store has to outlive any later help request.
// Null turns the placement off.
void Install(SettingsStore* store)
{
    helpStore = store;
}

void ShowContents()
{
    HelpWindow* w = Obtain();
    w->ShowContents();
    Present(w);
}

// An unknown ID falls back to the first topic, so a request for help still opens the window.
void ShowTopic(const QString& id)
{
    HelpWindow* w = Obtain();
    if (!w->ShowTopic(id))
        w->ShowContents();
    Present(w);
}

// Null while no help window exists; unlike the other calls, this one does not create it.
HelpWindow* Window()
{
    return window;
}
}  // namespace Help
