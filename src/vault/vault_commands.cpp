/*
 * Connects the vault operations to the command table by name. A handler picks its arguments out of
 * the JSON by the keys it was registered with, calls one vault operation and answers with null,
 * except for the status command, which returns an object of three fields. Errors are not caught
 * here: an AppError from the operation leaves the handler as thrown.
 */
#include "commands/command_table.hpp"
#include "vault/vault.hpp"

namespace quillpad::vault {

using commands::ArgType;
using commands::Json;

// The handlers hold `vault` by reference, so it has to outlive them.
void register_vault_commands(commands::CommandTable& table, VaultContext& vault) {
    table.add({"vault_status_cmd", {}, [&vault](const nlohmann::json&) -> Json {
                   const VaultStatus s = vault_status(vault);
                   return Json{{"hasPassword", s.has_password},
                               {"unlocked", s.unlocked},
                               {"encryptedCount", s.encrypted_count}};
               }});
    // oldPassword may be absent because a first password replaces none; set_password insists on it
    // once a verifier is stored.
    table.add({"vault_set_password_cmd",
               {{"oldPassword", ArgType::String, true}, {"newPassword", ArgType::String}},
               [&vault](const nlohmann::json& args) -> Json {
                   set_password(vault, commands::arg_optional_string(args, "oldPassword"),
                                commands::arg_string(args, "newPassword"));
                   return nullptr;
               }});
    table.add({"vault_unlock_cmd", {{"password", ArgType::String}},
               [&vault](const nlohmann::json& args) -> Json {
                   unlock(vault, commands::arg_string(args, "password"));
                   return nullptr;
               }});
    table.add({"vault_lock_cmd", {}, [&vault](const nlohmann::json&) -> Json {
                   lock(vault);
                   return nullptr;
               }});
    table.add({"vault_encrypt_note_cmd", {{"id", ArgType::String}},
               [&vault](const nlohmann::json& args) -> Json {
                   encrypt_note(vault, commands::arg_string(args, "id"));
                   return nullptr;
               }});
    table.add({"vault_decrypt_note_cmd", {{"id", ArgType::String}},
               [&vault](const nlohmann::json& args) -> Json {
                   decrypt_note(vault, commands::arg_string(args, "id"));
                   return nullptr;
               }});
}

}  // namespace quillpad::vault
