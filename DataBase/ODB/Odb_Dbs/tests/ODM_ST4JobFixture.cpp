#include "ODM_ST4JobFixture.h"

#include <cstdio>

namespace OdmTest {

void ST4JobFixture::SetUp()
{
    m_work = (m_dir / "work").string();
    ASSERT_TRUE(m_connection.selectStorageType(nullptr));
    m_connection.connect(m_work.c_str());
    m_connection.createDatabase("Job");
    m_database = std::make_unique<ODM::d_DatabaseC>("Job");
    m_database->use_connection(&m_connection);
    m_database->open("Job", ODM::AS_Read_Write);
}

void ST4JobFixture::TearDown()
{
    m_database.reset();
}

ODM::ST4StorageC& ST4JobFixture::storage()
{
    return dynamic_cast<ODM::ST4StorageC&>(*m_database->get_storage());
}

void ST4JobFixture::reopen()
{
    m_database->close();
    m_database->open("Job", ODM::AS_Read_Write);
}

std::vector<std::string> sortedByTheCLocale(const std::vector<std::string>& names)
{
    TestSupport::TempDir dir("csort");
    std::string input;
    for (const std::string& name : names) {
        input += name + "\n";
    }
    const std::string path = (dir / "names.txt").string();
    TestSupport::writeBytes(path, std::vector<std::uint8_t>(input.begin(), input.end()));
    FILE* pipe = popen(("LC_ALL=C sort " + path).c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    if (pclose(pipe) != 0) {
        return {};
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(output.substr(at, end - at));
    }
    return lines;
}

}  // namespace OdmTest
