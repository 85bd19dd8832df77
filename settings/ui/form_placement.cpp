#include "settings/ui/form_placement.h"

#include "settings/settings_store.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

FormPlacement::FormPlacement(QWidget* form, SettingsStore& store, const QString& subkey,
                             bool withShowState)
    : QObject(form)
    , form(form)
    , store(store)
    , subkey(subkey)
    , withShowState(withShowState)
{
    form->installEventFilter(this);
}

QString FormPlacement::Section() const
{
    return QStringLiteral("Forms\\") + subkey;
}

void FormPlacement::Restore()
{
    restored = true;
    if (!active || !form)
        return;
    const QStringList pos =
        store.ReadString(Section(), QStringLiteral("NormPos"), QString()).split(u',');
    if (pos.size() == 4) {
        bool ok[4];
        const int x = pos[0].toInt(&ok[0]), y = pos[1].toInt(&ok[1]);
        const int w = pos[2].toInt(&ok[2]), h = pos[3].toInt(&ok[3]);
        const QRect wanted(x, y, w, h);
        // Only a place that is still on one of the screens is taken back.
        bool visible = false;
        for (const QScreen* s : QGuiApplication::screens())
            visible =
                visible || s->availableGeometry().intersects(wanted.adjusted(20, 20, -20, -20));
        if (ok[0] && ok[1] && ok[2] && ok[3] && w > 0 && h > 0 && visible) {
            // Client-area geometry both ways, so window frames do not make the place creep.
            const bool fixedSize = form->minimumSize() == form->maximumSize();
            form->setGeometry(x, y, fixedSize ? form->width() : w, fixedSize ? form->height() : h);
        }
    }
    if (withShowState) {
        const int cmd = store.ReadInteger(Section(), QStringLiteral("ShowCmd"), ShowNormal);
        if (cmd == ShowMaximized)
            form->setWindowState(form->windowState() | Qt::WindowMaximized);
        else if (cmd == ShowMinimized)
            form->setWindowState(form->windowState() | Qt::WindowMinimized);
    }
}

void FormPlacement::Store()
{
    if (!active || !form)
        return;
    // Client-area geometry both ways, so window frames do not make the place creep.
    const QRect normal =
        form->isMaximized() || form->isMinimized() ? form->normalGeometry() : form->geometry();
    SettingsBatch batch(store);
    if (normal.isValid()) {
        store.WriteString(Section(), QStringLiteral("NormPos"),
                          QStringLiteral("%1,%2,%3,%4")
                              .arg(normal.x())
                              .arg(normal.y())
                              .arg(normal.width())
                              .arg(normal.height()));
    }
    if (withShowState) {
        int cmd = ShowNormal;
        if (form->isMinimized())
            cmd = ShowMinimized;
        else if (form->isMaximized())
            cmd = ShowMaximized;
        store.WriteInteger(Section(), QStringLiteral("ShowCmd"), cmd);
    }
    store.WriteInteger(Section(), QStringLiteral("PixelsPerInch"), form->logicalDpiY());
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form) {
        if (event->type() == QEvent::Show && !restored)
            Restore();
        else if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            Store();
    }
    return QObject::eventFilter(watched, event);
}
