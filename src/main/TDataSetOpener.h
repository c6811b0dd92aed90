#pragma once

#include <QStringList>
#include <string>

class QWidget;

namespace rendo {

class TComDataExport;
class TxAnimeProgressDialog;

// Obtains, opens and checks the company data set the user chooses: starts the data selection
// process, makes the quick check, connects with the progress dialog showing and runs the checks
// of version, data password, rights and branch rights, asking whether to choose again after
// each refusal. Also the steps around a data set: entering it after the choice and leaving it
// before another choice or at the end.
class TDataSetOpener
{
public:
    TDataSetOpener(const TComDataExport& descriptor, TxAnimeProgressDialog& progress, QWidget* owner);

    // The whole sequence; true when a data set is open (the company database stays connected).
    bool OpenDataSet();

    bool DataConnected() const { return m_dataConnected; }
    void SetDataConnected(bool connected) { m_dataConnected = connected; }
    const std::string& LastOpenedPath() const { return m_lastOpenedPath; }
    bool OpenedOnce() const { return m_openedOnce; }

    // After a data set was chosen: true to go on with it, false to choose again.
    bool EnteringStep();
    // Before another choice, and when the sequence fails after an earlier opening.
    void LeavingStep();
    // The cloud share steps of the data communication feature, which this system does not
    // have: they always answer go on (0); 1 to 9 would mean stop.
    static int CloudShareReceive();
    static int CloudShareSend();
    // At the end of the program: the open data set goes to the share and is closed, and a shared
    // copy fetched to this computer is stored back unless the share asked to stop (1 to 9).
    // Nothing when no data set is open.
    void CloseAtExit();
    // The automatic storing of a shared data set fetched to this computer.
    void AutoStoreSharedData();

    // The parameter lines of the data selection for the descriptor's selection style.
    static QString SelectionParameters(int style, const std::string& dataVersionMajor);

private:
    // The structured confirmation with OK and Cancel; true for OK.
    bool ConfirmChooseAgain(const QStringList& lines);
    void Inform(const QStringList& lines);
    void CloseIfConnected();
    bool Finish(bool success);

    const TComDataExport& m_descriptor;
    TxAnimeProgressDialog& m_progress;
    QWidget* m_owner;
    bool m_dataConnected = false;
    bool m_openedOnce = false;
    std::string m_lastOpenedPath;
};

} // namespace rendo
