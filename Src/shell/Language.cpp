#include "shell/Language.hpp"

#include "API/Client.hpp"

bool IsNorwegianLanguage() {
    API::ApplicationInfoRecord record;
    record.lead = 1;
    record.flag = 0;
    record.number = 0;
    const GSErrCode err = HostApi::Environment(API::FourCC("APPL"), &record);
    if (err != NoError)
        return false;
    return record.languageCode.IsEqual(GS::UniString("NOR"), GS::CaseSensitive);
}

bool IsMacPlatform() {
#if defined(__APPLE__)
    return true;
#else
    return false;
#endif
}
