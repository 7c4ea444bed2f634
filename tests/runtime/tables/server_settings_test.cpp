#include "runtime/tables/server_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/tables/server_failure.h"
#include "tests/runtime/tables/table_backends.h"
#include "tests/runtime/tables/table_test_folder.h"

namespace pcshop::tables {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

TEST(ServerSettingsTest, ReadsTheServerLineAndIgnoresCommentsAndBlankLines) {
  auto s = ParseServerSettings(
      "# the shop's server\r\n\n  server = host=192.168.1.10 port=5432 dbname=pcshop user=counter  # main\n");
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  EXPECT_EQ(s->connection, "host=192.168.1.10 port=5432 dbname=pcshop user=counter");
}

TEST(ServerSettingsTest, RefusesWhatItCannotUseAndSaysWhichLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "没有 server = … 一行"},
      {"server host a\n", "第 1 行：应为“键 = 值”的形式"},
      {"\nsrv = host=a\n", "第 2 行：不认识的设置项“srv”"},
      {"server = host=a\nserver = host=b\n", "第 2 行：server 设置了两次"},
      {"server =\n", "第 1 行：server 没有给出连接串"},
      {"server = host=a password=secret\n", "第 1 行：设置文件里不能写密码，请把密码写在 ~/.pgpass 文件里"},
      {"server = postgresql://counter:secret@host/pcshop\n",
       "第 1 行：设置文件里不能写密码，请把密码写在 ~/.pgpass 文件里"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseServerSettings(c.text).status().message(), c.message) << c.text;
  }
  EXPECT_EQ(ParseServerSettings("server = host='a\n").status().message().rfind("第 1 行：连接串无法解读（", 0),
            0u);
}

TEST(ServerSettingsTest, NoFileMeansFilesAndABadOneOrAnUnreachableServerIsAnError) {
  TestFolder folder;
  auto files = ChooseTableBackend(folder.dir());
  ASSERT_TRUE(files.ok());
  EXPECT_NE(dynamic_cast<FileBackend*>(files->get()), nullptr);

  WriteBytes(folder.Native(kServerSettingsFile), "server = host=a password=b\n");
  EXPECT_EQ(ChooseTableBackend(folder.dir()).status().message(),
            "数据库设置文件 pcshop-server.conf 有误：第 1 行：设置文件里不能写密码，请把密码写在 "
            "~/.pgpass 文件里");

  // Nothing listens there.
  WriteBytes(folder.Native(kServerSettingsFile),
             "server = host=" + folder.dir().string() + " dbname=x connect_timeout=2\n");
  const Status down = ChooseTableBackend(folder.dir()).status();
  const auto said = ServerFailureOf(down);
  ASSERT_TRUE(said.has_value()) << down.ToString();
  EXPECT_EQ(said->cause, ServerFaultText(ServerFault::kUnreachable));
  EXPECT_NE(said->server_text.find(folder.dir().string()), std::string::npos) << said->server_text;
  EXPECT_FALSE(std::filesystem::exists(folder.Native("DATA")));
}

TEST(ServerSettingsTest, TheNamedServerHoldsEveryTable) {
  if (testing::TestServer() == nullptr) GTEST_SKIP() << testing::kNoTestServer;
  testing::ServerSchema schema;
  ASSERT_TRUE(schema.ready()) << schema.error();
  TestFolder folder;
  WriteBytes(folder.Native(kServerSettingsFile), "server = " + schema.conninfo() + "\n");
  auto backend = ChooseTableBackend(folder.dir());
  ASSERT_TRUE(backend.ok()) << backend.status().ToString();
  TableStore store(std::move(backend).value());
  std::filesystem::create_directory(folder.Native("DATA"));
  ASSERT_TRUE(store.CreateTable(folder.Text("DATA\\CPU.zdb"), testing::ProductLayout()).ok());
  ASSERT_TRUE(store.OpenTable(folder.Text("DATA\\CPU.zdb"), "CPU").ok());
  EXPECT_FALSE(std::filesystem::exists(folder.Native("DATA/CPU.zdb")));  // nothing local
  ASSERT_TRUE(testing::RunOnServer(schema, "SELECT 1 FROM pcshop_tables WHERE name = 'DATA/CPU.zdb'"));
}

}  // namespace
}  // namespace pcshop::tables
