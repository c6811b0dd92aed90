#pragma once

#include "DataSetHolderLock.h"
#include "TDM.h"
#include "TDataInfomation.h"
#include "TDataInfomationRec.h"

#include <functional>
#include <string>

namespace rendo {

// What opening and closing a data set record about it: on opening, the data set as in use
// by this operator; on closing, as not in use, and (when asked) the data set's row of the
// data list refreshed. The information file is written in stand-alone mode only.
//
// In stand-alone mode the data set's holder lock is held from the opening to the closing.
//
// When the data set's information cannot be read, only the status keys of the file are
// written, so that a failed read never wipes what the file knew, and the data list is
// left alone. A database of an older layout, which lacks a column the read asks for, is
// written to the error log only: the opening's version check tells the operator.
class TDataSetBookkeeping : public DataSetBookkeeping
{
public:
    // Refreshes the data set's row of the data list from the record; the selection layer
    // installs it (it owns the data list).
    using DataListRefreshFn = std::function<void(const std::string& path, const TDataInfomationRec& rec)>;

    TDataSetBookkeeping();
    explicit TDataSetBookkeeping(TSeihinVersionList versions);

    // Nothing is refreshed while none is installed.
    void setDataListRefresh(DataListRefreshFn refresh) { m_refresh = std::move(refresh); }

    void afterConnect(const std::string& dataPath) override;
    void beforeClose(const std::string& dataPath, int updateInformation, int refreshList) override;

private:
    // The record read from the company database; false when it could not be read.
    bool readRecord(TDataInfomationRec& rec);

    TDataInfomation m_info;
    DataListRefreshFn m_refresh;
    DataSetHolderLock m_holder;
};

} // namespace rendo
