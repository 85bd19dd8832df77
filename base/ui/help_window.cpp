/*
 * Splits the help file into topics and shows them in a single window. The Help functions call
 * Obtain(), which parses the file and builds the window if none is open, then choose a topic, then
 * call Present() to attach, place and raise the window. Rows of the index and the search results
 * carry a topic id and go through ShowTopic(); contents rows go by position to ShowIndex(), which
 * fills the browser. The window, its placement and the store are shared by the functions here, and
 * Install() must come before the window is built for it to get a placement.
 */
#include "base/ui/help_window.h"

#include "base/language.h"
#include "base/ui/form_translation.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "ui_help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

QList<HelpTopic> ParseHelpFile(const QString& html)
{
    // Both bars are required: a comment with fewer does not match and stays in the text of the
    // topic around it. The keyword part cannot contain ">".
    static const QRegularExpression marker(
        QStringLiteral("<!--\\s*topic:\\s*([^|]*)\\|([^|]*)\\|([^>]*?)-->"));
    QList<HelpTopic> topics;
    auto it = marker.globalMatch(html);
    qsizetype previousEnd = -1;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A topic's end is known only at the next marker, so each match completes the topic before
        // it. Text ahead of the first marker belongs to no topic and is dropped.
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
    if (!topics.isEmpty()) {
        // The last topic has no marker after it and ends at the closing body tag, or at the end of
        // the file if there is none.
        qsizetype end = html.indexOf(QLatin1String("</body>"), previousEnd, Qt::CaseInsensitive);
        if (end < 0)
            end = html.size();
        topics.last().html = html.mid(previousEnd, end - previousEnd);
    }
    return topics;
}

HelpWindow::HelpWindow(const QList<HelpTopic>& topicList, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::HelpWindow>())
    , topics(topicList)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    // Rows are added in topic order, so a row number is also an index into topics; sorting this
    // list would break that.
    for (const HelpTopic& t : topics)
        ui->lbContents->addItem(t.title);
    ui->splitter->setStretchFactor(1, 3);
    ui->splitter->setSizes({230, 590});

    connect(ui->lbContents, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item.
        if (row >= 0 && row < topics.size())
            ShowIndex(row);
    });
    const auto open = [this](QListWidgetItem* item) {
        ShowTopic(item->data(Qt::UserRole).toString());
    };
    connect(ui->edIndex, &QLineEdit::textChanged, this, &HelpWindow::FillIndex);
    connect(ui->lbIndex, &QListWidget::itemActivated, this, open);
    connect(ui->lbIndex, &QListWidget::itemClicked, this, open);
    connect(ui->btnSearch, &QPushButton::clicked, this, &HelpWindow::RunSearch);
    connect(ui->edSearch, &QLineEdit::returnPressed, this, &HelpWindow::RunSearch);
    connect(ui->lbResults, &QListWidget::itemClicked, this, open);
    connect(ui->lbResults, &QListWidget::itemActivated, this, open);
    connect(ui->browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // A link such as "#start" has nothing but a fragment, which is taken as a topic id; links
        // with a scheme or path are not handled here.
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            ShowTopic(url.fragment());
    });
    FillIndex(QString());
    // Esc closes the help window as it closes a dialog (and not the dialog it was opened from).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::FillIndex(const QString& filter)
{
    ui->lbIndex->clear();
    QList<QPair<QString, QString>> entries;
    for (const HelpTopic& t : topics) {
        // A topic is listed under its title and again under each keyword, all leading to the same
        // id.
        entries.append({t.title, t.id});
        for (const QString& k : t.keywords)
            entries.append({k, t.id});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& e : entries) {
        // The filter matches the beginning of an entry: "pri" finds "Printing" but not "Fast
        // printing".
        if (!filter.isEmpty() && !e.first.startsWith(filter, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(e.first, ui->lbIndex);
        item->setData(Qt::UserRole, e.second);
    }
}

QStringList HelpWindow::Search(const QString& words) const
{
    const QStringList wanted =
        words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList ids;
    // Without this a blank search would find every topic, because `all` starts out true.
    if (wanted.isEmpty())
        return ids;
    for (const HelpTopic& t : topics) {
        QTextDocument doc;
        // Searching the plain text keeps tag and attribute names from counting as hits. Words also
        // match inside longer ones, and may be spread over title and text.
        doc.setHtml(t.html);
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
    ui->lbResults->clear();
    for (const QString& id : Search(ui->edSearch->text())) {
        for (const HelpTopic& t : topics) {
            if (t.id == id) {
                auto* item = new QListWidgetItem(t.title, ui->lbResults);
                item->setData(Qt::UserRole, id);
            }
        }
    }
}

void HelpWindow::ShowIndex(int topicIndex)
{
    const HelpTopic& t = topics[topicIndex];
    current = t.id;
    ui->browser->setHtml(t.html);
    if (ui->lbContents->currentRow() != topicIndex) {
        // Selecting the row would otherwise emit currentRowChanged and show the same topic a
        // second time.
        const QSignalBlocker block(ui->lbContents);
        ui->lbContents->setCurrentRow(topicIndex);
    }
}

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
    ui->pcNavigation->setCurrentIndex(0);
    if (!topics.isEmpty())
        ShowIndex(0);
}

namespace {
// The window deletes itself when closed, which clears this pointer; the next request then reads
// the file and builds a new one.
QPointer<HelpWindow> window;
QPointer<FormPlacement> placement;
SettingsStore* helpStore = nullptr;

// Keeps the help window with the modal dialog it was opened from: a modal dialog blocks every
// window but its own, so while it is open the help window is one of its windows. When the
// dialog goes, the help window stays open with the next modal dialog or on its own.
class ModalFollower final : public QObject {
public:
    static void Follow(HelpWindow* help, QWidget* modal)
    {
        if (help->parentWidget() == modal)
            return;
        // setParent hides a window and loses its position, so both are noted first and put back
        // afterwards.
        const bool shown = help->isVisible();
        const QRect place = help->geometry();
        help->setParent(modal, Qt::Window);
        help->setGeometry(place);
        if (shown)
            help->show();
        // The filter is a child of the dialog and so cannot outlive it.
        if (modal)
            modal->installEventFilter(new ModalFollower(help, modal));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A dialog can also get a Hide event when it is minimised; isHidden() tells a real hide
        // from that.
        if (event->type() == QEvent::Hide && modal && modal->isHidden()) {
            // The help window has to move away while the dialog is merely hiding, as a child would
            // be destroyed with it. If it already follows another dialog, just this filter goes.
            if (help && help->parentWidget() == modal) {
                QWidget* next = QApplication::activeModalWidget();
                // The hiding dialog may still be reported as the active one; the help window then
                // goes without a parent.
                Follow(help, next == modal ? nullptr : next);
            }
            // Deferred, because this object's own eventFilter is still running.
            deleteLater();
        }
        return false;
    }

private:
    ModalFollower(HelpWindow* help, QWidget* modal)
        : QObject(modal)
        , help(help)
        , modal(modal)
    {
    }
    QPointer<HelpWindow> help;
    QPointer<QWidget> modal;
};

// The whole window on the screen it opens on, title bar included.
void FitOnScreen(QWidget* w)
{
    const QWidget* near = QApplication::activeWindow();
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int frame = 8;
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight) + frame;
    const QRect room = screen->availableGeometry().adjusted(frame, title, -frame, -frame);
    QRect r = w->geometry();
    // The minimum size is applied last and so wins over the room on a very small screen.
    r.setSize(r.size().boundedTo(room.size()).expandedTo(w->minimumSize()));
    // Centred only when no position was stored; otherwise the restored place is kept and merely
    // pushed back inside the room.
    if (!placement || !helpStore ||
        helpStore->ReadString(placement->Section(), QStringLiteral("NormPos"), QString()).isEmpty())
        r.moveCenter(room.center());
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow. With a room from 8 to 991 and a width of 1100, 991 - 1100 = -109 is raised to 8, so
    // the left edge stays in view.
    r.moveLeft(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() - r.width())));
    r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() - r.height())));
    w->setGeometry(r);
}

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
        if (helpStore)
            placement = new FormPlacement(window, *helpStore, QStringLiteral("HelpForm"));
    }
    return window;
}

void Present(HelpWindow* w)
{
    // Comes before placing, since changing the parent recreates the window. One that was open is
    // shown again by Follow and so skips the placing below, keeping the position the user gave it.
    ModalFollower::Follow(w, QApplication::activeModalWidget());
    if (!w->isVisible()) {
        if (placement)
            placement->Restore();
        FitOnScreen(w);
    }
    w->show();
    w->raise();
    w->activateWindow();
}
}  // namespace

namespace Help {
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

void ShowTopic(const QString& id)
{
    HelpWindow* w = Obtain();
    // An unknown id falls back to the first topic, so a Help button still opens the window.
    if (!w->ShowTopic(id))
        w->ShowContents();
    Present(w);
}

HelpWindow* Window()
{
    return window;
}
}  // namespace Help
