/*
 * Hands a command over by replacing the process with a helper program that gets the original
 * arguments. main has to call KeepCommandLine before a forwarded command runs, since execv reads
 * the list it fills. A successful execv does not return, so Run comes back only with a failure.
 */
#include "app/cli/cli_forward.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {
// Holds pointers, not copies, so the strings of argv have to stay in place until execv.
std::vector<char*>& KeptArguments()
{
    static std::vector<char*> arguments;
    return arguments;
}

class ForwardedCommand final : public CliCommand {
public:
    ForwardedCommand(const QStringList& names, const CliHelp& help,
                     const QList<QCommandLineOption>& options, const char* helper)
        : names(names)
        , help(help)
        , options(options)
        , helper(helper)
    {
    }

    QStringList Names() const override { return names; }
    CliHelp Help(const QString&) const override { return help; }
    QList<QCommandLineOption> Options(const QString&) const override { return options; }

    int Run(const QString& name, CliContext& c, const QCommandLineParser&,
            const QStringList&) override
    {
        const QString path =
            QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/" TASKLANE_CLI_HELPERS "/") + QLatin1String(helper));
        // The helper does not lie beside the shipped files: it reads the ones found from here.
        if (qEnvironmentVariableIsEmpty("TASKLANE_RESOURCES"))
            qputenv("TASKLANE_RESOURCES", QFile::encodeName(ShippedFilesFolder()));
        // Text still in these buffers belongs to this process's memory and would be lost when
        // execv replaces it.
        c.out.flush();
        c.err.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        const QByteArray file = QFile::encodeName(path);
        ::execv(file.constData(), KeptArguments().data());
        // Read at once, as the calls that build the message may change errno.
        const int error = errno;
        return c.Fail(QStringLiteral("%1 needs %2, which cannot be started: %3")
                          .arg(name, QDir::toNativeSeparators(path),
                               QString::fromLocal8Bit(std::strerror(error))));
    }

private:
    const QStringList names;
    const CliHelp help;
    const QList<QCommandLineOption> options;
    const char* const helper;
};
}  // namespace

void KeepCommandLine(int argc, char** argv)
{
    KeptArguments().assign(argv, argv + argc);
    // execv finds the end of the list by this null pointer.
    KeptArguments().push_back(nullptr);
}

std::unique_ptr<CliCommand> MakeForwardedCommand(const QStringList& names, const CliHelp& help,
                                                 const QList<QCommandLineOption>& options,
                                                 const char* helper)
{
    return std::make_unique<ForwardedCommand>(names, help, options, helper);
}
