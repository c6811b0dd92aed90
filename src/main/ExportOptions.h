#pragma once

#include <QString>
#include <optional>
#include <string>

namespace rendo {

// The command line of the headless exporter.
struct ExportOptions
{
    int OperatorCode = 0;
    std::string OperatorCodeText;
    bool PasswordFromStdin = false;
    bool ClientServer = false;
    std::string DataFolder;
    int Rec = 0;
    std::string DataPasswordVariable;
    std::string OutFile;
    std::string OutDir;
    bool List = false;
    bool All = false;
    // A data set marked damaged is validated and, when sound, its mark taken back.
    bool ClearDamage = false;
    // The schedules the file holds (form, rows, three totals) as a table on standard output;
    // with --data or --rec, with or without --out.
    bool Summary = false;
    // The working paper (PDF) of the data set's schedules; with --data or --rec, with or without --out.
    std::string ReportFile;
    // --check: the installation is looked at (InstallationCheck) and nothing else is done.
    bool Check = false;
};

// The options, or the reason they are not usable.
struct ParsedOptions
{
    std::optional<ExportOptions> Options;
    QString Error;
};

// Every option at most once: a repeated one is refused, never taken twice.
ParsedOptions ParseExportOptions(int argc, char** argv);

// The usage text.
QString ExportUsage();

} // namespace rendo
