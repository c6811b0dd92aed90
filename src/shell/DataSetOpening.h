#pragma once

#include <QStringList>
#include <string>

namespace rendo {

class TComDataExport;

// The outcome of opening a chosen data set for the export: either open (the company database
// stays connected) or refused with the lines the user is told.
struct TDataSetOpenResult
{
    bool Opened = false;
    // The company database could not be connected at all (nothing was checked).
    bool ConnectFailed = false;
    QStringList Refusal;
};

// Connects the data set of CurrentDataPath with bookkeeping and runs the opening checks in
// their order: connection, company record, data version against requiredVersion, data
// password, rights, branch rights. A refused data set is closed again (with bookkeeping).
TDataSetOpenResult OpenCheckedDataSet(const std::string& requiredVersion);

// Copies the open data set into the descriptor's run values, as leaving the data page does,
// with the calculation range of this program's kind (start and end month of the data set).
void FillRunValues(TComDataExport& descriptor);

// The source block of the summary: company, fiscal year and period of the run.
QStringList SourceSummaryLines(const TComDataExport& descriptor);

// The summary of the run: the source block and, when started by a user, the file block.
QStringList SummaryLines(const TComDataExport& descriptor, bool startedByUser);

// The close-down: the open data set is closed with both bookkeeping flags (connected again
// without bookkeeping first when its connection was lost), the operator's log-on row removed
// and the system database disconnected.
void CloseDown(bool dataSetOpen, bool loggedOn);

} // namespace rendo
