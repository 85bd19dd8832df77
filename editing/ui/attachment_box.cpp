#include "editing/ui/attachment_box.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/open_with_shell.h"
#include "store/string_table.h"
#include "store/task_fields.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>

namespace {
QString ViewAttachment(const StringTable& view, int viewRow)
{
    return viewRow >= 0 && viewRow < view.RowCount() ? view.Cell(TaskField::Attachment, viewRow)
                                                     : QString();
}

QString MenuText(QString text)
{
    return text.replace(u'&', QLatin1String("&&"));
}
}  // namespace

void UpdateAttachmentBox(QLineEdit* box, const StringTable& view, int viewRow, int hintMessage)
{
    const QString text = ViewAttachment(view, viewRow);
    box->clear();
    box->setText(text);
    box->setCursorPosition(0);
    box->setToolTip(MessageText(hintMessage) + text);
    box->update();
}

void RunAttachment(const StringTable& view, int viewRow, Prompts& prompts)
{
    OpenWithShell(ViewAttachment(view, viewRow), prompts);
}

AttachmentMenu::AttachmentMenu(Prompts& prompts, QLineEdit* box, QWidget* parent)
    : QMenu(parent)
    , prompts(prompts)
    , box(box)
    , folders(XdgFolders::FromEnvironment())
{
    setObjectName(QStringLiteral("pm"));
    Customitem11 = addAction(QString());
    Customitem11->setObjectName(QStringLiteral("Customitem11"));
    addSeparator()->setObjectName(QStringLiteral("MenuItem1"));
    miExplorer = addMenu(QString());
    miExplorer->setObjectName(QStringLiteral("miExplorer"));
    miExplorer->menuAction()->setObjectName(QStringLiteral("miExplorerItem"));
    connect(Customitem11, &QAction::triggered, this, [this] {
        OpenWithShell(this->box ? this->box->text() : QString(), this->prompts, this);
    });
    connect(this, &QMenu::aboutToShow, this, &AttachmentMenu::RebuildExplorer);
    if (box) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { popup(this->box->mapToGlobal(pos)); });
    }
    Retranslate();
}

void AttachmentMenu::Retranslate()
{
    Customitem11->setText(MessageText(msg::OpenDefaultAction));
    miExplorer->setTitle(MessageText(msg::FileActions));
}

void AttachmentMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QMenu::changeEvent(event);
}

QString AttachmentMenu::AttachedPath() const
{
    QString path = QDir::fromNativeSeparators(box ? box->text() : QString());
    if (path.startsWith(QLatin1String("~/")))
        path = QDir::home().filePath(path.mid(2));
    return path;
}

void AttachmentMenu::RebuildExplorer()
{
    miExplorer->clear();
    apps.clear();
    const QString path = AttachedPath();
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        const QString absolute = info.absoluteFilePath();
        const QString folder = info.isDir() ? absolute : info.absolutePath();
        QAction* open = miExplorer->addAction(MessageText(msg::OpenContainingFolder));
        open->setObjectName(QStringLiteral("miOpenFolder"));
        connect(open, &QAction::triggered, this,
                [this, folder] { OpenFolderWithShell(folder, this->prompts, this); });
        QAction* copy = miExplorer->addAction(MessageText(msg::CopyPath));
        copy->setObjectName(QStringLiteral("miCopyPath"));
        connect(copy, &QAction::triggered, this,
                [absolute] { QGuiApplication::clipboard()->setText(absolute); });
        apps = ApplicationsForFile(absolute, folders);
        if (!apps.isEmpty())
            miExplorer->addSeparator();
        for (int i = 0; i < apps.size(); ++i) {
            QAction* a = miExplorer->addAction(MessageText(msg::OpenWith) + MenuText(apps[i].name));
            a->setObjectName(QStringLiteral("miOpenWith%1").arg(i));
            const DesktopApp app = apps[i];
            connect(a, &QAction::triggered, this,
                    [app, absolute] { LaunchApplication(app, absolute); });
        }
    }
    miExplorer->menuAction()->setVisible(!miExplorer->isEmpty());
}
