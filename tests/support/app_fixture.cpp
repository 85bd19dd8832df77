/*
 * Builds small datasets on disk for tests of the application. HomeDatasetFixture makes one folder,
 * lists it as Home and sets it as the startup dataset, while AppFixture makes further folders by
 * name, each with its data files. Contents are written as raw bytes, so a test controls exactly
 * what is read.
 */
#include "tests/support/app_fixture.h"

#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "store/data_files.h"
#include "store/datasets.h"

HomeDatasetFixture::HomeDatasetFixture()
    : folder(env.MakeFolder(QStringLiteral("home")))
{
    SaveDatasetList({{QStringLiteral("Home"), folder}});
    store.Write(keys::StartupDataset, QStringLiteral("Home"));
    store.Write(keys::ConfirmExit, false);
}

void HomeDatasetFixture::Write(const char* file, const QByteArray& bytes) const
{
    TestEnv::WriteFile(JoinPath(folder, QString::fromLatin1(file)), bytes);
}

QByteArray HomeDatasetFixture::Read(const char* file) const
{
    return TestEnv::ReadFile(JoinPath(folder, QString::fromLatin1(file)));
}

// The folder is not added to the dataset list; a caller that wants it listed has to do that.
QString AppFixture::MakeDataset(const QString& name) const
{
    const QString folder = env.MakeFolder(name);
    auto write = [&folder](const char* file, const QByteArray& bytes) {
        TestEnv::WriteFile(JoinPath(folder, QString::fromLatin1(file)), bytes);
    };
    write(DataFile::Tasks,
          "300\t\t\t\t\t\t\t\t\t\t\r\n0\t" + name.toUtf8() + " task\t100000\t\t\t\t\t\t\t0\t\r\n");
    // No entries yet: the last line is a row of empty cells.
    write(DataFile::TaskLog, "250\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\r\n");
    write(DataFile::Diary, "1\t1\t1\t\r\n");
    write(DataFile::Special, "Birthday\tM\t5\t4\t\t\r\n");
    write(DataFile::Projects, "Garden\r\n");
    write(DataFile::Assignees, "Ann\r\n");
    write(DatasetLock::FileName, "");
    return folder;
}
