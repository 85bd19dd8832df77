#pragma once

#include <QAbstractTableModel>

class StringTable;

// The import file as the wizard previews it: line 1 as the column headings, every further line
// a row numbered by its line in the file. It reads the rows it is given, so a large file
// shows at once.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ImportPreviewModel(QObject* parent = nullptr);
    void SetRows(const StringTable* rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString Cell(int line, int column) const;

    const StringTable* rows = nullptr;
    int columns = 0;
};
