// The vault through its commands: the master password, the session, the
// encryption of single notes, and what damaged stored values give.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <spdlog/sinks/ringbuffer_sink.h>

#include <fstream>
#include <thread>

#include "crypto/crypto.hpp"
#include "logging/logging.hpp"
#include "notes/repository.hpp"
#include "skip_on.hpp"
#include "test_app.hpp"
#include "vault/master_key.hpp"
#include "vault/note_cipher.hpp"
#include "vault/note_view.hpp"
#include "vault/vault.hpp"

#ifndef _WIN32
extern char** environ;
#endif

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

namespace {

const Json kNull = nullptr;

struct Vault : ::testing::Test {
    TestApp app;

    // The first column of every row, joined by "|".
    std::string query(const std::string& sql) {
        auto db = app.ctx().state->db.lock();
        auto stmt = (*db)->prepare(sql);
        std::string out;
        while (stmt->step()) {
            if (!out.empty()) out += "|";
            if (stmt->kind(0) != notes::Statement::Kind::Null) out += stmt->text(0);
        }
        return out;
    }
    // Everything the vault could write: the key/value entries and the notes.
    std::string stored() {
        return query("SELECT k || '=' || v FROM kv ORDER BY k") + "\n" +
               query("SELECT id || content || ifnull(hex(cipher), 'NULL') || encrypted || "
                     "content_hash || updated_at FROM notes ORDER BY id");
    }
    std::string blob_hex(const std::string& id) {
        return query("SELECT hex(cipher) FROM notes WHERE id='" + id + "'");
    }
    std::string note_with(const std::string& text) {
        return app.ok("create_note_cmd", {{"opts", {{"content", text}}}})["id"];
    }
    std::string encrypted_note(const std::string& text) {
        const auto id = note_with(text);
        app.ok("vault_encrypt_note_cmd", {{"id", id}});
        return id;
    }
    void set_password(const Json& old_password, const std::string& new_password) {
        app.ok("vault_set_password_cmd", {{"oldPassword", old_password}, {"newPassword", new_password}});
    }
    Json page(const std::string& id) { return app.ok("get_note_cmd", {{"id", id}}); }
    vault::NoteKeys session_keys() { return **app.ctx().state->vault_key.lock(); }
    Json status() { return app.ok("vault_status_cmd"); }
};

std::string hex_of(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

}  // namespace

TEST_F(Vault, PasswordLengthCountsCharactersNotBytes) {
    EXPECT_EQ(app.error("vault_set_password_cmd", {{"oldPassword", kNull}, {"newPassword", "密码太"}}),
              "加密错误: 主密码至少 4 位");
    EXPECT_FALSE(status()["hasPassword"]);
    set_password(kNull, "主密码四");
    EXPECT_EQ(status(), (Json{{"hasPassword", true}, {"unlocked", true}, {"encryptedCount", 0}}));
}

TEST_F(Vault, SetPasswordStoresAStandardVerifierAndASalt) {
    set_password(kNull, "secret");
    const auto verifier = query("SELECT v FROM kv WHERE k='vault_verifier'");
    EXPECT_EQ(verifier.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << verifier;
    EXPECT_EQ(vault::verify_password(verifier, "secret"), vault::Verdict::Match);
    const auto salt = query("SELECT v FROM kv WHERE k='vault_session_salt'");
    EXPECT_EQ(salt.size(), 22u);
    EXPECT_TRUE(vault::decode_salt(salt));
    EXPECT_EQ(verifier.find(salt), std::string::npos);  // two separate draws
    EXPECT_EQ(app.shell.events_named("vault://changed").back().payload, true);
}

TEST_F(Vault, LockHidesTextAndUnlockShowsItAgain) {
    set_password(kNull, "secret");
    const auto id = encrypted_note("dear diary");
    EXPECT_EQ(query("SELECT content || encrypted FROM notes WHERE id='" + id + "'"), "1");
    EXPECT_EQ(blob_hex(id).size(), 2 * (10 + 32));
    EXPECT_EQ(page(id)["content"], "dear diary");
    app.ok("vault_lock_cmd");
    EXPECT_EQ(app.shell.events_named("vault://changed").back().payload, false);
    EXPECT_FALSE(status()["unlocked"]);
    EXPECT_EQ(page(id)["content"], "");
    EXPECT_TRUE(page(id)["locked"]);
    EXPECT_EQ(app.error("vault_unlock_cmd", {{"password", "Secret"}}), "加密错误: 主密码不正确");
    app.ok("vault_unlock_cmd", {{"password", "secret"}});
    EXPECT_EQ(page(id)["content"], "dear diary");
    EXPECT_FALSE(page(id)["locked"]);
}

TEST_F(Vault, EncryptAndDecryptRoundTripAndRepeatChangesNothing) {
    set_password(kNull, "secret");
    const auto empty = note_with("");
    const auto hash = page(empty)["contentHash"];
    app.ok("vault_encrypt_note_cmd", {{"id", empty}});
    EXPECT_EQ(blob_hex(empty).size(), 2u * 32);
    EXPECT_EQ(page(empty)["contentHash"], vault::keyed_fingerprint(session_keys(), "", false));
    EXPECT_EQ(app.shell.events_named("note://changed").back().payload, empty);
    const auto after_encrypt = stored();
    app.ok("vault_encrypt_note_cmd", {{"id", empty}});
    EXPECT_EQ(stored(), after_encrypt);
    app.ok("vault_decrypt_note_cmd", {{"id", empty}});
    EXPECT_EQ(query("SELECT content || ifnull(cipher, 'NULL') || encrypted FROM notes WHERE id='" +
                    empty + "'"),
              "NULL0");
    const auto after_decrypt = stored();
    app.ok("vault_decrypt_note_cmd", {{"id", empty}});
    EXPECT_EQ(stored(), after_decrypt);
    EXPECT_EQ(page(empty)["contentHash"], hash);
}

TEST_F(Vault, EncryptedCountLeavesOutDeletedNotes) {
    set_password(kNull, "secret");
    encrypted_note("a");
    const auto gone = encrypted_note("b");
    app.ok("delete_note_cmd", {{"id", gone}});
    EXPECT_EQ(status()["encryptedCount"], 1);
}

TEST_F(Vault, EachFreshSealHasItsOwnNonce) {
    const vault::Key key{1, 2, 3};
    const auto first = vault::seal(key, "same", "n1"), second = vault::seal(key, "same", "n1");
    EXPECT_NE(first, second);
    EXPECT_EQ(vault::decrypt(key, first, "n1"), "same");
    EXPECT_EQ(vault::decrypt(key, second, "n1"), "same");
    EXPECT_EQ(vault::decrypt(key, vault::seal(key, std::string("\xff ok", 4), "n1"), "n1"),
              "\xEF\xBF\xBD ok");
}

// Every failure answers the vault's message and leaves the database and the
// session as they were.
TEST_F(Vault, DamagedStoredValuesAndBadCallsGiveTheirMessages) {
    set_password(kNull, "secret");
    const auto id = encrypted_note("text");
    const auto plain = note_with("plain");
    const auto good_blob = blob_hex(id);
    std::string flipped = good_blob;
    flipped[30] = flipped[30] == '0' ? '1' : '0';
    const auto verifier = query("SELECT v FROM kv WHERE k='vault_verifier'");
    const auto salt = query("SELECT v FROM kv WHERE k='vault_session_salt'");
    std::string bad_spare_bits = salt;
    bad_spare_bits.back() = 'B';  // a valid last character has its four spare bits zero
    struct Case {
        const char* name;
        std::string setup;  // SQL, run while unlocked; the vault is then locked when `locked`
        bool locked;
        const char* command;
        Json args;
        const char* error;
    };
    const auto set_kv = [](const char* key, const std::string& v) {
        return std::string("UPDATE kv SET v='") + v + "' WHERE k='" + key + "'";
    };
    const auto set_blob = [&](const std::string& hex) {
        return "UPDATE notes SET cipher=x'" + hex + "' WHERE id='" + id + "'";
    };
    const Json unlock_args = {{"password", "secret"}};
    const Json change_args = {{"oldPassword", "secret"}, {"newPassword", "other"}};
    const Json decrypt_args = {{"id", id}};
    const Case cases[] = {
        {"no password", "DELETE FROM kv", true, "vault_unlock_cmd", unlock_args, "尚未设置主密码"},
        {"no salt", "DELETE FROM kv WHERE k='vault_session_salt'", true, "vault_unlock_cmd",
         unlock_args, "会话盐缺失，请重设主密码"},
        {"verifier cut", set_kv("vault_verifier", verifier.substr(0, 40)), true,
         "vault_unlock_cmd", unlock_args, "验证凭据损坏"},
        {"verifier not PHC", set_kv("vault_verifier", "secret"), false, "vault_set_password_cmd",
         change_args, "验证凭据损坏"},
        {"salt not base64", set_kv("vault_session_salt", "!!!!!!!!!!!!!!!!!!!!!!"), true,
         "vault_unlock_cmd", unlock_args, "会话盐损坏"},
        {"salt empty", set_kv("vault_session_salt", ""), true, "vault_unlock_cmd", unlock_args,
         "会话盐损坏"},
        {"salt short", set_kv("vault_session_salt", salt.substr(0, 21)), true, "vault_unlock_cmd",
         unlock_args, "会话盐损坏"},
        {"salt spare bits", set_kv("vault_session_salt", bad_spare_bits), true, "vault_unlock_cmd",
         unlock_args, "会话盐损坏"},
        {"wrong old password", "", false, "vault_set_password_cmd",
         {{"oldPassword", "Secret"}, {"newPassword", "other"}}, "旧主密码不正确"},
        {"no old password", "", false, "vault_set_password_cmd",
         {{"oldPassword", nullptr}, {"newPassword", "other"}}, "请输入旧主密码"},
        {"encrypt while locked", "", true, "vault_encrypt_note_cmd", {{"id", plain}}, "主密码未解锁"},
        {"decrypt while locked", "", true, "vault_decrypt_note_cmd", decrypt_args, "主密码未解锁"},
        {"no blob", "UPDATE notes SET cipher=NULL WHERE id='" + id + "'", false,
         "vault_decrypt_note_cmd", decrypt_args, "密文缺失"},
        {"blob of 0 bytes", set_blob(""), false, "vault_decrypt_note_cmd", decrypt_args, "密文格式错误"},
        {"blob of 10 bytes", set_blob(good_blob.substr(0, 20)), false, "vault_decrypt_note_cmd",
         decrypt_args, "密文格式错误"},
        {"blob of 12 bytes", set_blob(good_blob.substr(0, 24)), false, "vault_decrypt_note_cmd",
         decrypt_args, "密文格式错误"},
        {"blob of 20 bytes", set_blob(good_blob.substr(0, 40)), false, "vault_decrypt_note_cmd",
         decrypt_args, "解密失败（密钥不匹配或数据损坏）"},
        {"blob of 27 bytes", set_blob(good_blob.substr(0, 54)), false, "vault_decrypt_note_cmd",
         decrypt_args, "解密失败（密钥不匹配或数据损坏）"},
        {"blob of 28 bytes", set_blob(good_blob.substr(0, 56)), false, "vault_decrypt_note_cmd",
         decrypt_args, "解密失败（密钥不匹配或数据损坏）"},
        {"blob with a flipped bit", set_blob(flipped), false, "vault_decrypt_note_cmd",
         decrypt_args, "解密失败（密钥不匹配或数据损坏）"},
    };
    for (const auto& c : cases) {
        if (!c.setup.empty()) app.exec(c.setup);
        if (c.locked) app.ok("vault_lock_cmd");
        const auto before = stored();
        const bool unlocked = status()["unlocked"];
        EXPECT_EQ(app.error(c.command, c.args), std::string("加密错误: ") + c.error) << c.name;
        EXPECT_EQ(stored(), before) << c.name;
        EXPECT_EQ(status()["unlocked"], unlocked) << c.name;
        if (c.setup.find("cipher") != std::string::npos) {
            EXPECT_TRUE(page(id)["locked"]) << c.name;
            EXPECT_EQ(page(id)["content"], "") << c.name;
        }
        app.exec("DELETE FROM kv");
        app.exec("INSERT INTO kv(k, v) VALUES ('vault_verifier', '" + verifier +
                 "'), ('vault_session_salt', '" + salt + "')");
        app.exec(set_blob(good_blob));
        app.ok("vault_unlock_cmd", unlock_args);
    }
    EXPECT_EQ(app.error("vault_encrypt_note_cmd", {{"id", "nope"}}), "便签不存在");
    EXPECT_EQ(app.error("vault_decrypt_note_cmd", {{"id", "nope"}}), "便签不存在");
}

TEST_F(Vault, UnusualPasswordsWorkWholly) {
    struct Case { const char* name; std::string password; std::string near_miss; };
    const Case cases[] = {
        {"four Chinese characters", "四个汉字", "四个汉"},
        {"ten thousand characters", std::string(10000, 'k'), std::string(9999, 'k')},
        {"a NUL inside", std::string("ab\0cd", 5), "ab"},
    };
    std::string previous;
    for (const auto& c : cases) {
        if (previous.empty()) set_password(kNull, c.password);
        else set_password(previous, c.password);
        app.ok("vault_lock_cmd");
        EXPECT_EQ(app.error("vault_unlock_cmd", {{"password", c.near_miss}}), "加密错误: 主密码不正确")
            << c.name;
        app.ok("vault_unlock_cmd", {{"password", c.password}});
        EXPECT_TRUE(status()["unlocked"]) << c.name;
        previous = c.password;
    }
}

TEST_F(Vault, ChangingThePasswordCarriesEveryGoodNoteOver) {
    set_password(kNull, "first");
    const auto one = encrypted_note("one"), two = encrypted_note("two");
    const auto foreign = encrypted_note("from elsewhere");
    // As sync brings it from a computer with another key.
    app.exec("UPDATE notes SET cipher=x'" + hex_of(vault::seal(vault::Key{7}, "theirs", foreign)) +
             "', updated_at=5 WHERE id='" + foreign + "'");
    const auto foreign_row = query("SELECT hex(cipher) || updated_at FROM notes WHERE id='" + foreign + "'");
    const auto hash_one = page(one)["contentHash"];
    const auto stamp_one = page(one)["updatedAt"];
    const auto blob_one = blob_hex(one);
    auto lines = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    const auto vault_log = logging::logger("vault");
    vault_log->sinks().push_back(lines);
    set_password("first", "second");
    vault_log->sinks().pop_back();
    const auto logged = lines->last_formatted();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("[warning]"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("1 张加密便签无法用旧密钥解开，保持原样: " + foreign), std::string::npos)
        << logged[0];
    EXPECT_NE(blob_hex(one), blob_one);
    // Keyed under the new keys: the old fingerprint would not match the others' any more.
    EXPECT_EQ(page(one)["contentHash"], vault::keyed_fingerprint(session_keys(), "one", false));
    EXPECT_NE(page(one)["contentHash"], hash_one);
    EXPECT_EQ(page(one)["updatedAt"], stamp_one);  // sealed anew, not made newer
    app.ok("vault_lock_cmd");
    EXPECT_EQ(app.error("vault_unlock_cmd", {{"password", "first"}}), "加密错误: 主密码不正确");
    app.ok("vault_unlock_cmd", {{"password", "second"}});
    EXPECT_EQ(page(one)["content"], "one");
    EXPECT_EQ(page(two)["content"], "two");
    EXPECT_TRUE(page(foreign)["locked"]);
    EXPECT_EQ(query("SELECT hex(cipher) || updated_at FROM notes WHERE id='" + foreign + "'"),
              foreign_row);
}

// A trigger makes the last write of set-password fail, after the verifier
// and the notes were written inside the same transaction.
TEST_F(Vault, AFailedSetPasswordLeavesEverythingAsItWas) {
    app.exec("CREATE TRIGGER refuse_salt BEFORE INSERT ON kv WHEN NEW.k='vault_session_salt' "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    EXPECT_EQ(app.error("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", "first"}}),
              "数据库错误: injected");
    EXPECT_EQ(status(), (Json{{"hasPassword", false}, {"unlocked", false}, {"encryptedCount", 0}}));
    app.exec("DROP TRIGGER refuse_salt");

    set_password(kNull, "first");
    const auto id = encrypted_note("kept");
    app.exec("CREATE TRIGGER refuse_salt BEFORE UPDATE ON kv WHEN NEW.k='vault_session_salt' "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const auto before = stored();
    EXPECT_EQ(app.error("vault_set_password_cmd", {{"oldPassword", "first"}, {"newPassword", "second"}}),
              "数据库错误: injected");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(page(id)["content"], "kept");  // the session kept the old key
    app.ok("vault_lock_cmd");
    app.ok("vault_unlock_cmd", {{"password", "first"}});
    EXPECT_EQ(page(id)["content"], "kept");
}

TEST_F(Vault, TodoToggleOfAnEncryptedNoteFingerprintsItsText) {
    set_password(kNull, "secret");
    const std::string text = "milk\n[x] eggs";
    const auto id = encrypted_note(text);
    auto patched = app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"todo", true}}}});
    EXPECT_EQ(patched["contentHash"], vault::keyed_fingerprint(session_keys(), text, true));
    app.ok("vault_lock_cmd");
    const auto before = stored();
    EXPECT_EQ(app.error("patch_note_meta_cmd", {{"id", id}, {"patch", {{"todo", false}}}}),
              "加密错误: 主密码未解锁");
    EXPECT_EQ(stored(), before);
}

// Password changes race saves of an encrypted note: whatever was stored
// last opens under the final password.
TEST_F(Vault, ConcurrentSavesDuringPasswordChangesStayReadable) {
    set_password(kNull, "pass0");
    const auto id = encrypted_note("start");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i)
            app.shell.call("save_note_content_cmd", {{"id", id}, {"content", "v" + std::to_string(i)}});
    });
    for (int i = 1; i <= 3; ++i)
        set_password("pass" + std::to_string(i - 1), "pass" + std::to_string(i));
    done = true;
    writer.join();
    app.ok("vault_lock_cmd");
    app.ok("vault_unlock_cmd", {{"password", "pass3"}});
    EXPECT_FALSE(page(id)["locked"]);
    EXPECT_EQ(page(id)["content"].get<std::string>().front(), 'v');
}

namespace {

#ifndef _WIN32
// Runs the Debian `argon2` tool with our settings; its encoded hash, or with
// `form` "-r" the raw hash in hex.
std::string argon2_tool(const std::string& password, const std::string& salt,
                        const std::string& form = "-e") {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"argon2", salt, "-id", "-t", "2", "-k", "19456",
                                     "-p",     "1",  "-l",  "32", form};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "argon2", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc == 0 && write(in[1], password.data(), password.size()) < 0) return "write failed";
    close(in[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the argon2 tool failed (package argon2)";
    return output.substr(0, output.find('\n'));
}

#endif

}  // namespace

TEST(VaultPhc, VerifiersAgreeWithAnIndependentArgon2) {
    QUILLPAD_SKIP_ON_WINDOWS("runs Debian's argon2 tool; the shared known answers check Argon2id there");
#ifndef _WIN32
    for (const std::string password : {"secret", "四个汉字"}) {
        const auto theirs = argon2_tool(password, "sixteen byte sal");
        EXPECT_EQ(vault::verify_password(theirs, password), vault::Verdict::Match) << theirs;
        EXPECT_EQ(vault::verify_password(theirs, password + "x"), vault::Verdict::Mismatch);
        // Ours, from a fresh random salt, is exactly what theirs computes from that salt.
        vault::Salt salt;
        do salt = vault::random_salt();
        while (std::find(salt.begin(), salt.end(), 0) != salt.end());  // argv cannot carry NUL
        const auto ours = vault::hash_password(password, salt);
        EXPECT_EQ(argon2_tool(password, std::string(salt.begin(), salt.end())), ours);
    }
#endif
}

TEST(VaultPhc, VerifiersNamingOtherFormsOrExcessiveCostsAreMalformedAndNeverRun) {
    const std::string tail = "$b3RoZXJzYWx0MTZieXRlcw$iqCsTwbK3lFso20AfEGaR2MUm9z75LhzsAxJxh3OFWE";
    struct Case {
        const char* name;
        std::string verifier;
    };
    const Case cases[] = {
        // Would allocate 4 TiB, or spin for days: found by the fuzzer.
        {"memory beyond the limit", "$argon2id$v=19$m=4294967295,t=1,p=1" + tail},
        {"passes beyond the limit", "$argon2id$v=19$m=8,t=555555551,p=1" + tail},
        {"lanes beyond the limit", "$argon2id$v=19$m=19456,t=2,p=17" + tail},
        {"no version", "$argon2id$m=8,t=1,p=1" + tail},
        {"other version", "$argon2id$v=16$m=8,t=1,p=1" + tail},
        {"leading zero", "$argon2id$v=19$m=08,t=1,p=1" + tail},
        {"padded salt", "$argon2id$v=19$m=8,t=1,p=1$b3RoZXJzYWx0MTZieXRlcw==$iqCsTwbK3lFso20AfEGaR2MUm9z75LhzsAxJxh3OFWE"},
        {"text after the hash", "$argon2id$v=19$m=8,t=1,p=1" + tail + "$"},
        {"salt Argon2 refuses", "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$iqCsTwbK3lFso20AfEGaR2MUm9z75LhzsAxJxh3OFWE"},
        {"no passes", "$argon2id$v=19$m=8,t=0,p=1" + tail},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vault::verify_password(c.verifier, "密码1234"), vault::Verdict::Malformed) << c.name;
    EXPECT_EQ(vault::verify_password("$argon2id$v=19$m=8,t=1,p=1" + tail, "密码1234"), vault::Verdict::Match);
}

// A trigger lets the first write of an encryption change through and
// refuses the second: nothing of the change may stay.
TEST_F(Vault, AFailedSecondWriteLeavesTheNoteAsItWas) {
    app.ctx().notes.now = [t = int64_t{1'000'000}]() mutable { return ++t; };
    set_password(kNull, "secret");
    const auto plain = note_with("stays plain");
    const auto sealed = encrypted_note("stays sealed");
    app.exec("CREATE TRIGGER refuse_stamp BEFORE UPDATE ON notes WHEN NEW.updated_at IS NOT OLD.updated_at "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    for (const auto& [command, id] : {std::pair{"vault_encrypt_note_cmd", plain},
                                      std::pair{"vault_decrypt_note_cmd", sealed}}) {
        const auto before = stored();
        EXPECT_EQ(app.error(command, {{"id", id}}), "数据库错误: injected") << command;
        EXPECT_EQ(stored(), before) << command;
    }
    app.exec("DROP TRIGGER refuse_stamp");
    EXPECT_EQ(page(plain)["content"], "stays plain");
    EXPECT_EQ(page(sealed)["content"], "stays sealed");
}

namespace {

#ifndef _WIN32
struct SilentNoteEvents final : notes::NoteEvents {
    void created(const notes::Note&) override {}
    void content_saved(const std::string&) override {}
    void meta_patched(const notes::Note&) override {}
    void deleted(const std::string&) override {}
    void restored(const notes::Note&) override {}
    void groups_changed(const std::string&) override {}
};

struct SilentVaultEvents final : vault::VaultEvents {
    void vault_changed(bool) override {}
    void notes_rekeyed(const std::vector<std::string>&) override {}
};

// In a forked child: decrypts and encrypts the note for ever on a
// connection of its own, until it is killed.
[[noreturn]] void toggle_encryption_until_killed(const std::filesystem::path& db_path,
                                                 const vault::NoteKeys& key, const std::string& id) {
    notes::NoteDb db(notes::open_database(db_path));
    vault::KeySlot slot(key);
    vault::EncryptedNotes cipher(db, slot);
    SilentNoteEvents note_events;
    SilentVaultEvents vault_events;
    notes::NoteContext notes{db, note_events, cipher, [] { return notes::NewNoteDefaults{}; },
                             [] { return std::string("child"); }, notes::now_millis};
    vault::VaultContext vault(notes, slot, vault_events);
    for (;;) {
        vault::decrypt_note(vault, id);
        vault::encrypt_note(vault, id);
    }
}

#endif
}  // namespace

// Killed at any moment, a decrypt or an encrypt leaves the text readable.
TEST_F(Vault, AKilledEncryptionChangeKeepsTheText) {
    QUILLPAD_SKIP_ON_WINDOWS("kills a forked child with SIGKILL");
#ifndef _WIN32
    set_password(kNull, "secret");
    const std::string text = "survives every kill";
    const auto id = encrypted_note(text);
    const vault::NoteKeys key = **app.ctx().state->vault_key.lock();
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) toggle_encryption_until_killed(app.dir / "quillpad.db", key, id);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(page(id)["content"], text) << "round " << round;
    }
#endif
}

// After the third wrong password each check waits, 1 s doubling to 30 s;
// while it waits even the right password is refused at once. A right
// password ends the delay.
TEST_F(Vault, WrongPasswordsSlowTheNextGuesses) {
    set_password(kNull, "secret");
    app.ok("vault_lock_cmd");
    int64_t clock = 0;
    app.ctx().vault.steady_clock = [&clock] { return clock; };
    const std::string wrong = "加密错误: 主密码不正确";
    const auto wait = [](int s) { return "加密错误: 尝试次数过多，请 " + std::to_string(s) + " 秒后再试"; };
    struct Step {
        int64_t advance_ms;
        std::string password, answer;
    };
    const std::vector<Step> steps = {
        {0, "guess1", wrong},      {0, "guess2", wrong},     {0, "guess3", wrong},
        {0, "secret", wait(1)},    {999, "guess4", wait(1)}, {1, "guess4", wrong},
        {0, "guess5", wait(2)},    {1500, "guess5", wait(1)}, {500, "guess5", wrong},
        {3999, "guess6", wait(1)}, {1, "guess6", wrong},     {8000, "guess7", wrong},
        {16000, "guess8", wrong},  {0, "guess9", wait(30)},  {30000, "guess9", wrong},
        {0, "secret", wait(30)},   {30000, "secret", ""},    {0, "guess10", wrong},
        {0, "guess11", wrong},     {0, "guess12", wrong},    {0, "secret", wait(1)},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        clock += steps[i].advance_ms;
        app.ok("vault_lock_cmd");
        const auto reply = app.shell.call("vault_unlock_cmd", {{"password", steps[i].password}});
        EXPECT_EQ(reply.ok ? "" : reply.error, steps[i].answer) << "step " << i;
    }
    // Changing the password checks the old one under the same count.
    EXPECT_EQ(app.error("vault_set_password_cmd", {{"oldPassword", "secret"}, {"newPassword", "newer"}}),
              wait(1));
}

namespace {

std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// AES-256-GCM as the format is written down: "QPN2", nonce, ciphertext,
// tag, with "QPN2" and the note id as associated data.
std::optional<std::string> open_as_documented(const std::vector<uint8_t>& key, const std::vector<uint8_t>& blob,
                                              const std::string& id) {
    if (blob.size() < 4 + 12 + 16 || std::string(blob.begin(), blob.begin() + 4) != "QPN2") return std::nullopt;
    const crypto::ByteView bytes(blob);
    const auto plain =
        crypto::aes256gcm_open(key, bytes.subspan(4, 12), crypto::bytes_of("QPN2" + id), bytes.subspan(16));
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

// The note key as written down: Argon2id over "quillpad-note-key/2" and the
// session salt, from Debian's argon2 tool where there is one (on Windows
// from the crypto layer, whose Argon2id the shared known answers check).
std::vector<uint8_t> documented_note_key(const std::string& password, const std::string& salt) {
    const std::string domain_salt = "quillpad-note-key/2" + salt;
#ifdef _WIN32
    return crypto::argon2id_raw(2, 19456, 1, crypto::bytes_of(password), crypto::bytes_of(domain_salt), 32);
#else
    return from_hex(argon2_tool(password, domain_salt, "-r"));
#endif
}

}  // namespace

// The key derived and the blob opened as docs/encrypted-sync.md says.
TEST_F(Vault, StoredBlobsFollowTheDocumentedFormat) {
    set_password(kNull, "secret");
    const std::string salt = "sixteen byte sal";  // printable, so the tool can take it
    app.exec("UPDATE kv SET v='" + vault::encode_salt(*reinterpret_cast<const vault::Salt*>(salt.data())) +
             "' WHERE k='vault_session_salt'");
    app.ok("vault_lock_cmd");
    app.ok("vault_unlock_cmd", {{"password", "secret"}});
    const auto id = encrypted_note("documented");
    const auto key = documented_note_key("secret", salt);
    ASSERT_EQ(key.size(), 32u);
    const auto blob = from_hex(blob_hex(id));
    EXPECT_EQ(open_as_documented(key, blob, id), "documented");
    EXPECT_EQ(open_as_documented(key, blob, id + "x"), std::nullopt);
}

// Put into another note's row, as a folder writer could, a blob stays closed.
TEST_F(Vault, ABlobMovedToAnotherNoteDoesNotOpenThere) {
    set_password(kNull, "secret");
    const auto secret = encrypted_note("TOP SECRET"), other = encrypted_note("harmless");
    app.exec("UPDATE notes SET cipher=(SELECT cipher FROM notes WHERE id='" + secret + "') WHERE id='" + other + "'");
    EXPECT_TRUE(page(other)["locked"]);
    EXPECT_EQ(page(other)["content"], "");
    EXPECT_EQ(page(secret)["content"], "TOP SECRET");
}

// A blob stored before ids were bound, under the key of that time, still
// opens; its next save seals it in the bound form.
TEST_F(Vault, BlobsOfEarlierVersionsOpenAndAreBoundAtTheirNextSave) {
    set_password(kNull, "secret");
    const auto salt = vault::decode_salt(query("SELECT v FROM kv WHERE k='vault_session_salt'"));
    ASSERT_TRUE(salt);
    const auto id = note_with("");
    app.exec("UPDATE notes SET encrypted=1, cipher=x'" +
             hex_of(vault::seal_unbound(vault::derive_key("secret", *salt), "written long ago")) +
             "' WHERE id='" + id + "'");
    EXPECT_EQ(page(id)["content"], "written long ago");
    app.ok("save_note_content_cmd", {{"id", id}, {"content", "written now"}});
    EXPECT_TRUE(blob_hex(id).starts_with("51504E32")) << blob_hex(id);  // "QPN2"
    EXPECT_EQ(page(id)["content"], "written now");
    // The earlier key opens only what it sealed: a bound blob under it stays closed.
    app.exec("UPDATE notes SET cipher=x'" + hex_of(vault::seal(vault::derive_key("secret", *salt), "forged", id)) +
             "' WHERE id='" + id + "'");
    EXPECT_TRUE(page(id)["locked"]);
}

// Whatever salt a sync folder hands over, the note key is not the hash a
// verifier made from it.
TEST(VaultKeys, TheNoteKeyIsNeverAVerifiersHash) {
    const vault::Salt salt = vault::random_salt();
    const auto verifier = vault::parse_verifier(vault::hash_password("secret", salt));
    ASSERT_TRUE(verifier);
    const vault::Key note_key = vault::derive_note_key("secret", salt);
    EXPECT_NE(std::vector<uint8_t>(note_key.bytes.begin(), note_key.bytes.end()), verifier->hash);
    const vault::Key earlier = vault::derive_key("secret", salt);
    EXPECT_EQ(std::vector<uint8_t>(earlier.bytes.begin(), earlier.bytes.end()), verifier->hash);
}

// A blob sealed under another computer's password: the page shows the note
// locked, and the core refuses whatever would seal new text over it.
TEST_F(Vault, EditsOfANoteWhoseBlobDoesNotOpenAreRefused) {
    set_password(kNull, "secret");
    const auto id = encrypted_note("mine");
    app.exec("UPDATE notes SET cipher=x'" + hex_of(vault::seal(vault::Key{7}, "theirs", id)) + "' WHERE id='" +
             id + "'");
    const auto before = stored();
    const std::vector<std::pair<std::string, Json>> edits = {
        {"save_note_content_cmd", {{"id", id}, {"content", "over it"}}},
        {"patch_note_meta_cmd", {{"id", id}, {"patch", {{"todo", true}}}}},
    };
    for (const auto& [command, args] : edits) {
        EXPECT_EQ(app.error(command, args), "加密错误: 主密码未解锁") << command;
        EXPECT_EQ(stored(), before) << command;
    }
    EXPECT_TRUE(page(id)["locked"]);
}

// A note encrypted before fingerprints were keyed kept the plain hash of its
// text; the next unlock keys it without making the note newer.
TEST_F(Vault, UnlockKeysTheFingerprintsOfOlderNotesAndKeepsTheirStamps) {
    set_password(kNull, "secret");
    const auto id = encrypted_note("1234");
    const std::string plain = notes::content_fingerprint("1234", false);
    app.exec("UPDATE notes SET content_hash='" + plain + "', updated_at=77 WHERE id='" + id + "'");
    app.ok("vault_lock_cmd");
    app.ok("vault_unlock_cmd", {{"password", "secret"}});
    EXPECT_EQ(query("SELECT content_hash || '|' || updated_at FROM notes WHERE id='" + id + "'"),
              vault::keyed_fingerprint(session_keys(), "1234", false) + "|77");
    EXPECT_EQ(query("SELECT id FROM notes WHERE content_hash='" + plain + "'"), "");
}

// Text typed before the note was encrypted is gone from quillpad.db and its
// write-ahead log once it is encrypted, not only at the next start.
TEST_F(Vault, EncryptedTextLeavesNoPlainCopyInTheDatabaseFiles) {
    EXPECT_EQ(query("PRAGMA secure_delete"), "1");
    set_password(kNull, "secret");
    const std::string marker = "MARKER-d41d8cd98f00b204";
    const auto id = note_with(marker + " first draft");
    app.ok("save_note_content_cmd", {{"id", id}, {"content", marker + " second draft"}});
    app.ok("vault_encrypt_note_cmd", {{"id", id}});
    app.ok("save_note_content_cmd", {{"id", id}, {"content", marker + " typed while encrypted"}});
    app.ok("vault_lock_cmd");
    for (const auto& entry : std::filesystem::directory_iterator(app.dir)) {
        if (!entry.path().filename().string().starts_with("quillpad.db")) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("MARKER-d41d8"), std::string::npos) << entry.path();
    }
}

// Keying old fingerprints is housekeeping: when it cannot be stored the
// unlock still succeeds and the note opens.
TEST_F(Vault, AnUnlockWhoseFingerprintUpdateFailsStillOpensTheVault) {
    set_password(kNull, "secret");
    const auto id = encrypted_note("still opens");
    app.exec("UPDATE notes SET content_hash='plain' WHERE id='" + id + "'");
    app.exec("CREATE TRIGGER refuse_hash BEFORE UPDATE OF content_hash ON notes "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    app.ok("vault_lock_cmd");
    app.ok("vault_unlock_cmd", {{"password", "secret"}});
    EXPECT_EQ(page(id)["content"], "still opens");
    EXPECT_EQ(query("SELECT content_hash FROM notes WHERE id='" + id + "'"), "plain");
}
