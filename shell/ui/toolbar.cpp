/*
 * Builds the main window's toolbar from a toolbar list and lays out its buttons with a layout of
 * its own. Each button has its own action, which passes a click on to the matching command and
 * copies that command's enabled state. The layout notes which item was the first to find no room,
 * and the overflow menu reads that number when it opens. This works because the layout's items and
 * itemActions are filled in step, so an index means the same button in both. A change of list or
 * look is made by replacing the whole toolbar.
 */
#include "shell/ui/toolbar.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/icons.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/ui/command_registry.h"

#include <QAction>
#include <QBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {
struct PictureName {
    const char* theme;  // freedesktop icon name, empty when the naming has none that fits
    const char* own;    // resources/icons/<own>.svg
};
// Indexed by a toolbar entry's imageIndex, so the order is fixed: a row inserted in the middle
// would shift the pictures of all later ones. The row with two empty names keeps its place and
// gives no icon.
const PictureName Pictures[] = {
    {"document-save", "tb-save"},
    {"document-open", "tb-load"},
    {"edit-clear", "tb-purge"},
    {"document-open-recent", "tb-tasklog"},
    {"document-save-as", "tb-export"},
    {"document-print", "tb-print"},
    {"go-down", "tb-minimize"},
    {"application-exit", "tb-exit"},
    {"list-add", "tb-add"},
    {"edit-delete", "tb-delete"},
    {"document-properties", "tb-edit"},
    {"emblem-default", "tb-check"},
    {"edit-select-all", "tb-showall"},
    {"x-office-calendar", "tb-holidays"},
    {"view-sort-ascending", "tb-sort"},
    {"", "tb-sortsetup"},
    {"edit-find", "tb-find"},
    {"", "tb-hidecompleted"},
    {"zoom-fit-best", "tb-autosize"},
    {"preferences-system", "tb-options"},
    {"help-contents", "tb-help"},
    {"go-home", "tb-home"},
    {"help-about", "tb-about"},
    {"", "tb-showcompleted"},
    {"", "tb-restore"},
    {"", ""},
    {"view-filter", "tb-filter"},
};

// A hint holds a short and a long text parted by the first bar: "Save|Saves the file" gives the
// tool tip "Save" and the status tip "Saves the file". A hint without a bar serves as both.
void SetHint(QAction* action, const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace

// Buttons flow left to right; with wrapping they take further rows. Without it the ones that
// find no room on a narrow window go behind the overflow button at the right edge, which opens
// a menu of their commands; they are laid past the edge rather than hidden, since a hidden
// button would change the room the others need.
class MainToolbar::Layout final : public QLayout {
public:
    Layout(QWidget* parent, bool wrap, QWidget* overflow)
        : QLayout(parent)
        , wrap(wrap)
        , overflow(overflow)
    {
    }
    // The first item that found no room; count() when every item did.
    int FirstOverflowed() const { return firstOverflowed; }
    // Deletes only the layout items. The widgets they stand for are children of the toolbar and go
    // with it.
    ~Layout() override { qDeleteAll(items); }

    void addItem(QLayoutItem* item) override { items.append(item); }
    int count() const override { return int(items.size()); }
    QLayoutItem* itemAt(int i) const override { return items.value(i); }
    // QLayout asks for items until it gets null, so an index past the end must give null here and
    // in itemAt; QList::takeAt alone does not allow one.
    QLayoutItem* takeAt(int i) override
    {
        return i >= 0 && i < items.size() ? items.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return wrap; }
    // A trial run that moves nothing. With margins of 1 above and below and buttons 22 high, one
    // row gives 24 and two rows give 46.
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        int w = 0, h = 0;
        for (const QLayoutItem* item : items) {
            w += item->sizeHint().width();
            h = std::max(h, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    QSize minimumSize() const override
    {
        // The window may be narrower than the buttons: one button's room is the least.
        int w = 0, h = 0;
        for (const QLayoutItem* item : items) {
            w = std::max(w, item->sizeHint().width());
            h = std::max(h, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        // The overflow index is recorded only on a real placement; the trial runs of
        // heightForWidth leave it alone.
        Arrange(rect, true, &firstOverflowed);
    }

private:
    // Walks the items once, placing them if asked, and returns the height used, margins included.
    // Take a rect at 0, 204 wide, without wrapping, margins 3 and 1 at the sides, ten buttons of
    // 23 and an overflow button of 16: the room runs from 3 to 203, and 3 + 230 passes it, so the
    // limit drops to 187. The eighth button ends exactly at 187 and stays; item 8 is the first one
    // out.
    int Arrange(const QRect& rect, bool place, int* firstOverflowedOut = nullptr) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        // QRect::right() is the last pixel inside, so one more gives the edge that x plus a width
        // is compared with.
        const int right = area.right() + 1;
        int total = 0;
        for (const QLayoutItem* item : std::as_const(items))
            total += item->sizeHint().width();
        // Without wrapping, the overflow button takes the right edge when not all items fit.
        const bool overflowing = !wrap && overflow && area.x() + total > right;
        const int limit = overflowing ? right - overflow->width() : right;
        int x = area.x(), y = area.y(), rowHeight = 0;
        int firstOut = int(items.size());
        for (int i = 0; i < items.size(); ++i) {
            QLayoutItem* item = items[i];
            const QSize size = item->sizeHint();
            // The first item of a row never wraps, so a button wider than the toolbar takes a row
            // to itself instead of leaving an empty one above it.
            if (wrap && x > area.x() && x + size.width() > right) {
                x = area.x();
                y += rowHeight;
                rowHeight = 0;
            }
            // Only the first item past the limit is noted. The later ones go out with it, even a
            // narrow separator that would still fit, so the menu continues where the row stops.
            if (overflowing && firstOut == items.size() && x + size.width() > limit)
                firstOut = i;
            if (place)
                item->setGeometry(QRect(QPoint(i < firstOut ? x : right + x, y), size));
            x += size.width();
            rowHeight = std::max(rowHeight, size.height());
        }
        if (firstOverflowedOut)
            *firstOverflowedOut = firstOut;
        if (place) {
            if (overflow) {
                // The overflow button is not an item of the layout, so it is placed by hand: at
                // the limit when needed, otherwise beyond the right edge and out of sight.
                const QSize size(overflow->width(), std::max(rowHeight, 1));
                overflow->setGeometry(
                    QRect(QPoint(overflowing ? limit : right + total, area.y()), size));
            }
        }
        const QMargins m = contentsMargins();
        return y + rowHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem*> items;
    bool wrap;
    QWidget* overflow;
    int firstOverflowed = 0;
};

QIcon ToolbarPicture(int imageIndex)
{
    // The range is checked before the table is read. A number outside it, or a row without a
    // picture of our own, gives a null icon.
    if (imageIndex < 0 || imageIndex >= int(std::size(Pictures)) || !*Pictures[imageIndex].own)
        return QIcon();
    const PictureName& p = Pictures[imageIndex];
    const QString own = QString::fromLatin1(p.own);
    return *p.theme ? Icons::Themed(QString::fromLatin1(p.theme), own) : Icons::Icon(own);
}

ToolbarLook LoadToolbarLook(const SettingsStore& store)
{
    // Filled by position: the reads must stay in the order of ToolbarLook's members.
    return {store.Read(keys::ToolbarFlat), store.Read(keys::ToolbarWrap),
            store.Read(keys::ToolbarCaptions), store.Read(keys::ToolbarSmallFont)};
}

MainToolbar::MainToolbar(CommandRegistry& commands, const ToolbarList& list,
                         const ToolbarLook& look, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setFocusPolicy(Qt::NoFocus);
    more = new QToolButton(this);
    more->setObjectName(QStringLiteral("btnMore"));
    more->setText(QStringLiteral("\u00BB"));
    more->setToolTip(MessageText(msg::MoreCommands));
    more->setAccessibleName(more->toolTip());
    more->setAutoRaise(look.flat);
    more->setFocusPolicy(Qt::NoFocus);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(new QMenu(more));
    // Filled at each opening, since the buttons without room change with the window's width. The
    // actions belong to the toolbar, so clear() takes them off the menu without deleting them.
    connect(more->menu(), &QMenu::aboutToShow, this, [this] {
        more->menu()->clear();
        more->menu()->addActions(OverflowActions());
    });
    // Made after the overflow button, which it needs for its width and place.
    layout = new Layout(this, look.wrap, more);
    layout->setContentsMargins(3, 1, 1, 1);
    QFont captionFont = font();
    if (look.smallFont)
        captionFont.setPointSizeF(7.5);

    QList<QToolButton*> buttons;
    for (const int entry : ToolbarControls(list)) {
        if (entry < 0) {
            auto* space = new QWidget(this);
            space->setFixedSize(8, 1);
            layout->addWidget(space);
            // The null keeps itemActions level with the layout's items; without it every index
            // after a separator would point at the wrong button.
            itemActions.append(nullptr);
            continue;
        }
        const ToolbarEntry& e = ToolbarEntries()[entry];
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(e.name));
        action->setText(QString::fromLatin1(e.caption));
        SetHint(action, QString::fromLatin1(e.hint));
        action->setIcon(ToolbarPicture(e.imageIndex));
        if (const std::optional<CommandId> id = ToolbarCommandId(e.imageIndex)) {
            if (QAction* command = commands.Find(*id)) {
                connect(action, &QAction::triggered, command, &QAction::trigger);
                auto follow = [action, command] { action->setEnabled(command->isEnabled()); };
                // The action is the context of the connection, which therefore ends when the
                // toolbar is deleted while the command lives on. The signal reports only later
                // changes, so follow() is also called once for the present state.
                connect(command, &QAction::changed, action, follow);
                follow();
            }
        }
        if (entry == ShowCheckedEntry)
            showChecked = action;
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAutoRaise(look.flat);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(look.captions ? Qt::ToolButtonTextUnderIcon
                                                 : Qt::ToolButtonIconOnly);
        button->setFont(captionFont);
        buttons.append(button);
        actions.append(action);
        itemActions.append(action);
        layout->addWidget(button);
    }
    // All buttons as wide as the widest caption needs, at least 23 x 22.
    QSize size(23, 22);
    for (const QToolButton* b : std::as_const(buttons))
        size = size.expandedTo(b->sizeHint());
    for (QToolButton* b : std::as_const(buttons))
        b->setFixedSize(size);
    // Brings the separators, made 1 high above, to the height of the buttons, which is known only
    // now.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QToolButton*>(w))
            w->setFixedHeight(size.height());
    }
    more->setFixedSize(std::max(more->sizeHint().width(), 16), size.height());
}

QList<QAction*> MainToolbar::OverflowActions() const
{
    QList<QAction*> out;
    for (int i = layout->FirstOverflowed(); i < itemActions.size(); ++i) {
        if (itemActions[i])
            out.append(itemActions[i]);
    }
    return out;
}

void MainToolbar::ShowCompletedState(bool shown)
{
    // Nothing to do when the list has no Checked button or the state is already shown. The second
    // test also protects the saved hint: hiding twice would store the replacement hint as the
    // button's own, and showing would then bring back the wrong text.
    if (!showChecked || shown == !completedHidden)
        return;
    if (shown) {
        showChecked->setToolTip(shownTip);
        showChecked->setStatusTip(shownStatus);
    } else {
        shownTip = showChecked->toolTip();
        shownStatus = showChecked->statusTip();
        SetHint(showChecked, MessageText(msg::ShowCompletedToolbar));
    }
    completedHidden = !shown;
    const int picture =
        shown ? ToolbarEntries()[ShowCheckedEntry].imageIndex : ShowCompletedPicture;
    showChecked->setIcon(ToolbarPicture(picture));
}

MainToolbar* ReplaceToolbar(MainToolbar* old, QWidget& host, CommandRegistry& commands,
                            const ToolbarList& list, const ToolbarLook& look)
{
    // The old toolbar goes first, so the host never holds two; null is fine for the first build.
    // Pointers to the old toolbar or its actions are dead after this, and the caller must keep the
    // returned one. A host without a box layout gets the toolbar as a child, placed by no layout.
    delete old;
    auto* toolbar = new MainToolbar(commands, list, look, &host);
    if (auto* box = qobject_cast<QBoxLayout*>(host.layout()))
        box->insertWidget(0, toolbar);
    return toolbar;
}
