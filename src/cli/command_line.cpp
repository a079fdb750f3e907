#include "cli/command_line.h"

namespace tovik::cli {

CommandLine::CommandLine(QString command, QString description)
    : m_command(std::move(command))
    , m_description(std::move(description)) {
    m_parser.setApplicationDescription(m_description);
    m_parser.addHelpOption();
}

void CommandLine::addArgument(const QString& name, const QString& description) {
    m_parser.addPositionalArgument(name, description);
    m_argumentNames.append(name);
}

void CommandLine::takeArguments(int minimum, int maximum, QString missing) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_missing = std::move(missing);
}

std::optional<int> CommandLine::parse(const QStringList& arguments, Streams streams) {
    if (!m_parser.parse(arguments))
        return usageError(streams, m_parser.errorText());
    // --help-all is offered by the parser's help option; there are no other options to add to it.
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        streams.out << helpText();
        return ExitOk;
    }
    const QStringList given = m_parser.positionalArguments();
    if (given.size() < m_minimum)
        return usageError(
            streams, m_missing.isEmpty()
                         ? QStringLiteral("%1 is missing.").arg(m_argumentNames.value(given.size()))
                         : m_missing);
    if (given.size() > m_maximum)
        return usageError(streams,
                          m_extra.isEmpty()
                              ? QStringLiteral("unexpected argument \"%1\".").arg(given.last())
                              : m_extra);
    return std::nullopt;
}

QString CommandLine::helpText() const {
    // The parser names the executable by its path in the usage line; the command line names the
    // program and the command, so the usage line is written here and the rest kept.
    QString usage = QStringLiteral("Usage: tovik-cli %1 [options]").arg(m_command);
    for (const QString& name : m_argumentNames)
        usage += QLatin1Char(' ') + name;
    const QString text = m_parser.helpText();
    const qsizetype endOfUsage = text.indexOf(QLatin1Char('\n'));
    return usage + (endOfUsage < 0 ? QStringLiteral("\n") : text.mid(endOfUsage));
}

int CommandLine::usageError(Streams streams, const QString& text) const {
    streams.err << "tovik-cli " << m_command << ": " << text << Qt::endl;
    return ExitUsage;
}

} // namespace tovik::cli
