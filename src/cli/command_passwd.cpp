/*
 * Implements the passwd command. It opens the data through CliDatabase, which asks for the current
 * password when one is set. It then either removes the program password by passing an empty value
 * to changeProgramPassword, or sets a new one. A new password is asked twice through the
 * PasswordEntry service, checked by validateNewPassword and converted by passwordTableForm; only
 * then is it stored. Every refusal before the store leaves the password as it was.
 */
#include "cli/command_passwd.h"

#include "cli/cli_database.h"
#include "cli/command_line.h"
#include "data/password_change.h"
#include "security/program_password.h"

namespace tovik::cli {

namespace {

int setPassword(CliDatabase& program, Streams streams) {
    PasswordEntry& entry = Service<PasswordEntry>::get();
    // The confirmation is asked only when the first answer came back, so a cancelled first prompt
    // asks nothing more.
    const std::optional<SecretBytes> password = entry.ask(QStringLiteral("New password"));
    const std::optional<SecretBytes> confirmation =
        password ? entry.ask(QStringLiteral("Confirm the new password")) : std::nullopt;
    if (!password || !confirmation) {
        streams.err << "tovik-cli passwd: no new password was given; nothing changed." << Qt::endl;
        return ExitFailure;
    }
    // A refused choice prints its warning followed by "; nothing changed." and exits with failure.
    const PasswordChoice choice = validateNewPassword(password->view(), confirmation->view());
    if (!choice.accepted) {
        streams.err << "tovik-cli passwd: " << choice.warning << "; nothing changed." << Qt::endl;
        return ExitFailure;
    }
    // The table form is derived before anything is changed; if it fails, changeProgramPassword is
    // not called.
    const Result<SecretBytes> tableForm = passwordTableForm(password->view());
    if (!tableForm)
        return report(streams, "passwd", tableForm.failure());
    const Result<void> changed = changeProgramPassword(program.module(), *tableForm);
    if (!changed)
        return report(streams, "passwd", changed.failure());
    streams.out << "The program password is set: the data opens only with it." << Qt::endl;
    return ExitOk;
}

} // namespace

int runPasswd(const QStringList& arguments, Streams streams) {
    CommandLine command(
        QStringLiteral("passwd"),
        QStringLiteral("Sets, changes or removes the program password. The current password is "
                       "asked first when one is set, then the new one and its confirmation."));
    const QCommandLineOption remove(QStringLiteral("remove"),
                                    QStringLiteral("Remove the program password."));
    command.addOption(remove);
    command.sayOnExtraArgument(
        QStringLiteral("passwords are never given as arguments; they are asked for."));
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, "passwd", opened.failure());
    // Without --remove the command sets or changes the password, whether or not one is set now.
    if (!command.isSet(remove))
        return setPassword(program, streams);
    // Removing when no password is set is a success that changes nothing.
    if (!Hay_Password_Programa()) {
        streams.out << "No program password is set." << Qt::endl;
        return ExitOk;
    }
    // An empty value asks changeProgramPassword to remove the password.
    if (auto removed = changeProgramPassword(program.module(), {}); !removed)
        return report(streams, "passwd", removed.failure());
    streams.out << "The program password is removed: the data opens without a password."
                << Qt::endl;
    return ExitOk;
}

} // namespace tovik::cli
