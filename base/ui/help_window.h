#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class HelpWindow;
}
class SettingsStore;

// One topic of the help file.
struct HelpTopic {
    QString id;
    QString title;
    QStringList keywords;
    QString html;
};

// Splits the help file into its topics: each starts at a "<!-- topic: ID | Title | k1; k2 -->"
// marker and runs to the next one.
QList<HelpTopic> ParseHelpFile(const QString& html);

// The program's help window: contents, index and search beside the topic text.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QList<HelpTopic>& topics, QWidget* parent = nullptr);
    ~HelpWindow() override;

    bool ShowTopic(const QString& id);  // false when the help file has no such topic
    void ShowContents();
    QString CurrentTopic() const { return current; }
    QStringList Search(const QString& words) const;  // ids of the topics holding every word

private:
    void ShowIndex(int topicIndex);
    void FillIndex(const QString& filter);
    void RunSearch();

    std::unique_ptr<Ui::HelpWindow> ui;
    QList<HelpTopic> topics;
    QString current;
};

// Where help comes from: the shipped help file and the window that shows it.
namespace Help {
void Install(SettingsStore* store);
void ShowContents();                // "Help topics"
void ShowTopic(const QString& id);  // the topic of a Help button
HelpWindow* Window();               // the open help window, or nullptr
}  // namespace Help
