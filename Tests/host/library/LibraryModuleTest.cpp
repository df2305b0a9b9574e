// The host's library module through the add-on's typed calls: the library list, adding a
// library, copies, creation with and without 'OWLP', sections, search by name, the parameters
// of a part for placement and registration.
#include "library/LibraryModule.hpp"
#include "InProcessHost.hpp"
#include "library/LibraryPartFile.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"
#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"
#include "IO/Codes.hpp"
#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class Library : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override { Stop(); }

    void Start(std::vector<std::string> settings) {
        host_ = std::make_unique<TestSupport::InProcessHost>(
            std::vector<HostSim::ModuleDef>{HostSim::ShellModule(), HostSim::LibraryModule()},
            std::move(settings));
        home_ = host_->Home().Path();
    }
    void Stop() {
        host_.reset();
        HostSim::ResetLibraryModule();
    }
    void Restart(std::vector<std::string> settings) {
        Stop();
        Start(std::move(settings));
    }

    nlohmann::json& Area() { return host_->Host().TheProject().Area("libraries"); }
    std::string Own() const { return (home_ / "ProjectLibrary").string(); }

    static API::LibPartRecord Named(const std::string& name) {
        API::LibPartRecord r;
        std::memset(&r, 0, sizeof r);
        const std::u16string units = GS::Utf8ToUtf16(name);
        std::copy(units.begin(), units.end(), r.name);
        return r;
    }

    // Makes a part with one script section through the calls the builder uses.
    GSErrCode Make(const std::string& name, const fs::path& folder, const std::string& script,
                   bool overwrite) {
        IO::Location where(GS::UniString(folder.string().c_str()));
        API::LibPartRecord r = Named(name);
        r.typeCode = 4;
        r.location = &where;
        HostApi::SetLibPartOverwrite(overwrite);
        const GSErrCode created = HostApi::CreateLibPart(&r);
        HostApi::SetLibPartOverwrite(false);
        if (created != NoError)
            return created;
        API::SectionHeader s{};
        s.type = API::SectionMasterScript;
        EXPECT_EQ(HostApi::OpenSection(s), NoError);
        EXPECT_EQ(HostApi::WriteSection(static_cast<Int32>(script.size()), script.data()), NoError);
        EXPECT_EQ(HostApi::CloseSection(), NoError);
        EXPECT_EQ(HostApi::SaveLibPart(&r), NoError);
        last_index_ = r.index;
        return NoError;
    }

    fs::path home_;
    std::unique_ptr<TestSupport::InProcessHost> host_;
    Int32 last_index_ = 0;
};

TEST_F(Library, DefaultListHoldsTheProjectsOwnLibrary) {
    GS::Array<API::LibraryInfo> list;
    Int32 reported = -1;
    ASSERT_EQ(HostApi::GetLibraryList(&list, &reported), NoError);
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list[0].kind, 4);
    EXPECT_EQ(list[0].location.NativePath(), Own());
    EXPECT_TRUE(fs::is_directory(Own()));
    EXPECT_EQ(reported, 0);
    // Written back unchanged, the list stays and the history says so.
    EXPECT_EQ(HostApi::SetLibraryList(list), NoError);
    EXPECT_EQ(Area()["history"], (nlohmann::json{"get", "set unchanged"}));
}

TEST_F(Library, ProjectEditedByHandIsReadWithoutSurprises) {
    Area() = nlohmann::json::parse(R"({"list": [{"location": 5}, "x", {"location": ")" + Own() +
                                   R"(", "kind": "4"}], "reported": "0", "nextIndex": 2,
        "parts": [{"index": "1"}, {"index": 1, "name": 7, "file": "a.libpart", "sections": [1, 2]}, 3]})");
    GS::Array<API::LibraryInfo> list;
    Int32 reported = -1;
    ASSERT_EQ(HostApi::GetLibraryList(&list, &reported), NoError);
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list[0].kind, 0);
    EXPECT_EQ(reported, 0);
    char text[1024] = {};
    std::FILE* out = fmemopen(text, sizeof text - 1, "w");
    HostSim::ShowLibraries(host_->Host(), out);
    std::fclose(out);
    EXPECT_EQ(std::string(text), "library 0 kind 0 \"" + Own() +
                                     "\" reported\npart 1 \"\" type 0 parameters 0 file "
                                     "\"a.libpart\"\n");
    double a = 0, b = 0;
    Int32 count = 0;
    GSHandle params = nullptr;
    EXPECT_EQ(HostApi::GetLibPartParams(1, &a, &b, &count, &params), API::APIERR_BADINDEX);
}

TEST_F(Library, ListSwitches) {
    Restart({"library.list-fail=0x81060001"});
    GS::Array<API::LibraryInfo> list;
    Int32 reported = 0;
    EXPECT_EQ(HostApi::GetLibraryList(&list, &reported), API::APIERR_GENERAL);
    Restart({"library.reported-index=7"});
    EXPECT_EQ(HostApi::GetLibraryList(&list, &reported), NoError);
    EXPECT_EQ(reported, 7);
    EXPECT_EQ(list.GetSize(), 1u);
}

TEST_F(Library, AddingALibraryOnceAndCopyingFiles) {
    const fs::path lib = home_ / "TibrovaLib";
    fs::create_directories(lib);
    EXPECT_EQ(HostApi::AddLibrary(IO::Location(GS::UniString(lib.string().c_str()))), NoError);
    EXPECT_EQ(HostApi::AddLibrary(IO::Location(GS::UniString((lib.string() + "/").c_str()))), NoError);
    EXPECT_EQ(HostApi::AddLibrary(IO::Location(GS::UniString((home_ / "none").string().c_str()))),
              IO::FolderNotFound);
    GS::Array<API::LibraryInfo> list;
    Int32 reported = 0;
    HostApi::GetLibraryList(&list, &reported);
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list[1].location.NativePath(), lib.string());
    EXPECT_NE(list[1].kind, 4);

    std::ofstream(home_ / "photo.jpg") << "first";
    GS::Array<IO::Location> files{IO::Location(GS::UniString((home_ / "photo.jpg").string().c_str()))};
    const IO::Location target(GS::UniString(Own().c_str()));
    EXPECT_EQ(HostApi::CopyFilesInto(target, files, true), NoError);
    std::ofstream(home_ / "photo.jpg") << "second";
    EXPECT_EQ(HostApi::CopyFilesInto(target, files, false), IO::FileSystemCopyError);
    std::ifstream kept(fs::path(Own()) / "photo.jpg");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "first");
    EXPECT_EQ(HostApi::CopyFilesInto(target, files, true), NoError);
    EXPECT_EQ(HostApi::CopyFilesInto(IO::Location(GS::UniString((home_ / "nowhere").string().c_str())), files,
                                     true),
              IO::FolderNotFound);
}

TEST_F(Library, CreationNeedsALibraryAndTheSwitchForAnExistingName) {
    const fs::path folder = fs::path(Own()) / "TIBROVA Library";
    fs::create_directories(folder);
    ASSERT_EQ(Make("Part", folder, "A = 1\r\n", false), NoError);
    const Int32 first = last_index_;
    EXPECT_GT(first, 0);
    EXPECT_EQ(Make("Part", folder, "A = 2\r\n", false), API::APIERR_NAMEALREADYUSED);
    ASSERT_EQ(Make("Part", folder, "A = 3\r\n", true), NoError);
    EXPECT_EQ(last_index_, first);
    ASSERT_EQ(Make("Other", folder, "B\r\n", false), NoError);
    EXPECT_NE(last_index_, first);
    // A folder outside every listed library.
    const fs::path outside = home_ / "elsewhere";
    fs::create_directories(outside);
    EXPECT_EQ(Make("Lost", outside, "x\r\n", true), API::APIERR_NOLIB);
    Restart({"library.readonly=1"});
    EXPECT_EQ(Make("Part", Own(), "x\r\n", true), API::APIERR_READONLY);
}

TEST_F(Library, SectionCallsOutOfOrderAreRefused) {
    API::SectionHeader s{};
    s.type = API::SectionScript2D;
    EXPECT_EQ(HostApi::OpenSection(s), API::APIERR_GENERAL);
    EXPECT_EQ(HostApi::WriteSection(3, "abc"), API::APIERR_GENERAL);
    EXPECT_EQ(HostApi::CloseSection(), API::APIERR_GENERAL);
    API::LibPartRecord r = Named("x");
    EXPECT_EQ(HostApi::SaveLibPart(&r), API::APIERR_GENERAL);
    // A part finished with its section open says so in its file.
    IO::Location where(GS::UniString(Own().c_str()));
    r.location = &where;
    ASSERT_EQ(HostApi::CreateLibPart(&r), NoError);
    ASSERT_EQ(HostApi::OpenSection(s), NoError);
    EXPECT_EQ(HostApi::OpenSection(s), API::APIERR_GENERAL);
    EXPECT_EQ(HostApi::WriteSection(-1, "abc"), API::APIERR_BADPARS);
    ASSERT_EQ(HostApi::SaveLibPart(&r), NoError);
    std::ifstream in(fs::path(Own()) / "x.libpart", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    HostSim::StoredPart part;
    std::string error;
    ASSERT_TRUE(HostSim::ReadPartFile(text.str(), &part, &error)) << error;
    EXPECT_EQ(part.openAtFinish, "CSD2");
}

// A part written by hand in the part file format, as the add-on's own library ships it.
const char* const HandWritten =
    "TIBROVA LIBRARY PART 1\n"
    "name \"Tibrova_Geocoordinate\"\n"
    "type 4\n"
    "flags 0 1\n"
    "parent \"\"\n"
    "section CSD1 lines\n"
    "| bGeodeticData = bGeodeticData\n"
    "|\n"
    "end section\n"
    "parameters 3 a 1 b 1 hidden 0 0\n"
    "param \"bGeodeticData\" type 13 kind 0 flags 1 description \"Geodetic data\" value 0\n"
    "param \"Label\" type 12 kind 0 flags 1 description \"\" text \"XYZ\"\n"
    "param \"Corners\" type 2 kind 2 flags 129 description \"\" dims 2 2 values 1 2 3 4\n"
    "end parameters\n"
    "end part\n";

TEST_F(Library, SearchFindsPartsInEveryListedLibraryAndGivesTheirParameters) {
    const fs::path lib = home_ / "TibrovaLib";
    fs::create_directories(lib / "sub");
    std::ofstream(lib / "sub" / "Tibrova_Geocoordinate.libpart", std::ios::binary) << HandWritten;
    std::ofstream(lib / "broken.libpart") << "not a part";
    API::LibPartRecord r = Named("Tibrova_Geocoordinate");
    EXPECT_EQ(HostApi::SearchLibPart(&r), API::APIERR_BADNAME);
    EXPECT_EQ(r.index, 0);
    ASSERT_EQ(HostApi::AddLibrary(IO::Location(GS::UniString(lib.string().c_str()))), NoError);
    ASSERT_EQ(HostApi::SearchLibPart(&r), NoError);
    EXPECT_GT(r.index, 0);
    EXPECT_EQ(r.typeCode, 4);
    API::LibPartRecord again = Named("Tibrova_Geocoordinate");
    ASSERT_EQ(HostApi::SearchLibPart(&again), NoError);
    EXPECT_EQ(again.index, r.index);

    PlatformControl::BeginTracking();
    double a = 0, b = 0;
    Int32 count = 0;
    GSHandle params = nullptr;
    ASSERT_EQ(HostApi::GetLibPartParams(r.index, &a, &b, &count, &params), NoError);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(BMGetHandleSize(params), static_cast<GSSize>(3 * sizeof(API::ParamRecord)));
    const auto* p = reinterpret_cast<const API::ParamRecord*>(*params);
    EXPECT_STREQ(p[0].name, "bGeodeticData");
    EXPECT_EQ(p[0].typeCode, 13);
    EXPECT_EQ(p[0].value.number, 0.0);
    EXPECT_EQ(std::u16string(p[0].description), u"Geodetic data");
    EXPECT_EQ(std::u16string(p[1].value.text), u"XYZ");
    EXPECT_EQ(p[2].kind, 2);
    EXPECT_EQ(p[2].rows, 2);
    ASSERT_EQ(BMGetHandleSize(p[2].value.array), static_cast<GSSize>(4 * sizeof(double)));
    EXPECT_EQ(reinterpret_cast<const double*>(*p[2].value.array)[3], 4.0);
    HostApi::ReleaseLibPartParams(&params);
    EXPECT_EQ(params, nullptr);
    EXPECT_TRUE(PlatformControl::EndTracking().Clean());
    EXPECT_EQ(HostApi::GetLibPartParams(0, &a, &b, &count, &params), API::APIERR_BADINDEX);
    EXPECT_EQ(HostApi::GetLibPartParams(r.index + 100, &a, &b, &count, &params), API::APIERR_BADINDEX);
}

TEST_F(Library, ParametersOfAPartMadeByTheCalls) {
    const fs::path folder = fs::path(Own());
    IO::Location where(GS::UniString(folder.string().c_str()));
    API::LibPartRecord r = Named("WithParams");
    r.location = &where;
    ASSERT_EQ(HostApi::CreateLibPart(&r), NoError);
    PlatformControl::BeginTracking();
    GSHandle list = BMAllocateHandle(2 * sizeof(API::ParamRecord), ALLOCATE_CLEAR, 0);
    auto* p = reinterpret_cast<API::ParamRecord*>(*list);
    std::strcpy(p[0].name, "ZZYZX");
    p[0].typeCode = 2;
    p[0].value.number = 12.5;
    std::strcpy(p[1].name, "string_2d");
    p[1].typeCode = 12;
    p[1].kind = 2;
    p[1].rows = 2;
    p[1].columns = 1;
    // Two texts; the second lacks its terminating zero at the end of the handle.
    p[1].value.array = BMAllocateHandle(5 * sizeof(char16_t), ALLOCATE_CLEAR, 0);
    const char16_t units[5] = {u'a', u'b', 0, u'c', u'd'};
    std::memcpy(*p[1].value.array, units, sizeof units);
    GSHandle content = nullptr;
    ASSERT_EQ(HostApi::BuildParamContent(r, list, 3, 4, &content), NoError);
    API::ParamDetails d{};
    d.firstFlag = 1;
    d.thirdFlag = 1;
    EXPECT_EQ(HostApi::SetParamDetails(content, d), NoError);
    API::SectionHeader s{};
    s.type = API::SectionParameters;
    EXPECT_EQ(HostApi::AddSection(s, content), NoError);
    HostApi::ReleaseLibPartParams(&list);
    BMKillHandle(&content);
    EXPECT_TRUE(PlatformControl::EndTracking().Clean());
    ASSERT_EQ(HostApi::SaveLibPart(&r), NoError);
    double a = 0, b = 0;
    Int32 count = 0;
    GSHandle back = nullptr;
    ASSERT_EQ(HostApi::GetLibPartParams(r.index, &a, &b, &count, &back), NoError);
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 4.0);
    ASSERT_EQ(count, 2);
    const auto* q = reinterpret_cast<const API::ParamRecord*>(*back);
    EXPECT_EQ(q[0].value.number, 12.5);
    ASSERT_EQ(BMGetHandleSize(q[1].value.array), static_cast<GSSize>(6 * sizeof(char16_t)));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(*q[1].value.array) + 3), u"cd");
    HostApi::ReleaseLibPartParams(&back);
    // A part saved in this session hands out the parameters it was saved with, without reading its
    // whole file (scripts and all) back.
    ASSERT_TRUE(fs::exists(folder / "WithParams.libpart"));
    std::ofstream(folder / "WithParams.libpart", std::ios::trunc) << "not read again";
    ASSERT_EQ(HostApi::GetLibPartParams(r.index, &a, &b, &count, &back), NoError);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a, 3.0);
    HostApi::ReleaseLibPartParams(&back);
    // Not a handle of records, and a content handle that is not one.
    GSHandle odd = BMAllocateHandle(7, 0, 0);
    EXPECT_EQ(HostApi::BuildParamContent(r, odd, 0, 0, &content), API::APIERR_BADPARS);
    EXPECT_EQ(content, nullptr);
    EXPECT_EQ(HostApi::SetParamDetails(odd, d), API::APIERR_BADPARS);
    BMKillHandle(&odd);
}

TEST_F(Library, RegistrationGivesAFileAnIndex) {
    const fs::path file = fs::path(Own()) / "Tibrova_Ortofoto_Oslo.jpg";
    std::ofstream(file) << "jpg";
    IO::Location where(GS::UniString(file.string().c_str()));
    API::LibPartRecord r = Named("");
    r.typeCode = 11;
    r.location = &where;
    ASSERT_EQ(HostApi::RegisterLibPart(&r), NoError);
    EXPECT_GT(r.index, 0);
    const Int32 index = r.index;
    r.index = 0;
    ASSERT_EQ(HostApi::RegisterLibPart(&r), NoError);
    EXPECT_EQ(r.index, index);
    IO::Location missing(GS::UniString((home_ / "none.jpg").string().c_str()));
    r.location = &missing;
    EXPECT_EQ(HostApi::RegisterLibPart(&r), IO::FileNotFound);
}

} // namespace
