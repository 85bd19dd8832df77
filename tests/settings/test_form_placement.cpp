/*
 * Checks that a FormPlacement tied to a widget records the widget's place in the settings store
 * and gives it back to a later widget that uses the same name. Each test builds its own TestEnv
 * and SettingsStore, and the placement must be attached before show() for the stored place to be
 * applied.
 */
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "tests/support/test_env.h"

#include <QDialog>
#include <QTest>

class TestFormPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeComesBack();
    void inactiveRecordIsLeftAlone();
    void offScreenPlaceIsIgnored();
};

void TestFormPlacement::placeComesBack()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    {
        QDialog d;
        new FormPlacement(&d, store, QStringLiteral("SortForm"));
        d.show();
        d.setGeometry(120, 90, 300, 200);
        d.hide();
    }
    // The record is left, top, width, height, so the geometry set above reads back as 120, 90,
    // 300, 200.
    QCOMPARE(
        store.ReadString(QStringLiteral("Forms\\SortForm"), QStringLiteral("NormPos"), QString()),
        QStringLiteral("120,90,300,200"));
    QDialog again;
    new FormPlacement(&again, store, QStringLiteral("SortForm"));
    again.show();
    QCOMPARE(again.geometry().topLeft(), QPoint(120, 90));
    QCOMPARE(again.size(), QSize(300, 200));
}

void TestFormPlacement::inactiveRecordIsLeftAlone()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    QWidget w;
    auto* placement = new FormPlacement(&w, store, QStringLiteral("Position"), true);
    placement->SetActive(false);
    w.show();
    w.hide();
    // With the placement switched off before show(), neither showing nor hiding may create a
    // section.
    QVERIFY(store.SectionNames().isEmpty());
}

void TestFormPlacement::offScreenPlaceIsIgnored()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // A 300 by 200 form at -5000,-5000 ends at -4700,-4800, so the dialog must keep its own 10,10.
    store.WriteString(QStringLiteral("Forms\\TaskForm"), QStringLiteral("NormPos"),
                      QStringLiteral("-5000,-5000,300,200"));
    QDialog d;
    d.setGeometry(10, 10, 200, 100);
    new FormPlacement(&d, store, QStringLiteral("TaskForm"));
    d.show();
    QCOMPARE(d.geometry().topLeft(), QPoint(10, 10));
}

QTEST_MAIN(TestFormPlacement)
#include "test_form_placement.moc"
