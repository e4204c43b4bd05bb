// A stand-in for the native shell and core, installed into the page before
// the app script runs. It follows docs/bridge.md and records every call.
// Loaded with page.addInitScript, so it must stay plain browser JavaScript.
(scenario) => {
  const fake = {
    notes: Object.fromEntries((scenario.notes || []).map((n) => [n.id, n])),
    groups: scenario.groups || [],
    vault: Object.assign({ hasPassword: false, unlocked: false, encryptedCount: 0, password: "" }, scenario.vault),
    failures: scenario.failures || {},
    // Milliseconds a command takes to answer, by name.
    delays: scenario.delays || {},
    composited: scenario.composited !== false,
    config: scenario.config || {
      general: { autoStart: false, hotkey: "Ctrl+Alt+N", defaultColor: "amber", defaultFontSize: 14, defaultOpacity: 0.98, newNoteOnTop: false, deviceName: "" },
      sync: { enabled: false, dir: "", intervalSec: 2 },
      templates: { dir: "" },
    },
    syncResult: scenario.syncResult || [0, 0],
    calls: [],
    windowOps: [],
    lastKeyAt: null,
  };
  window.__fake = fake;
  // The web view's own dialogs speak the system's language: any use fails the test.
  for (const name of ["alert", "confirm", "prompt"]) {
    window[name] = () => {
      console.error(`native ${name} dialog used`);
      return null;
    };
  }
  fake.tones = [];

  // Records the tones a chime schedules instead of sounding them.
  const param = () => ({ value: 0, setValueAtTime() {}, linearRampToValueAtTime() {}, exponentialRampToValueAtTime() {} });
  window.AudioContext = class {
    constructor() { this.currentTime = 0; this.state = "running"; this.destination = {}; }
    resume() { return Promise.resolve(); }
    createGain() { return { gain: param(), connect() {} }; }
    createOscillator() {
      const oscillator = { type: "", frequency: param(), connect() {}, stop() {} };
      oscillator.start = (at) => fake.tones.push({ frequency: oscillator.frequency.value, at });
      return oscillator;
    }
  };
  addEventListener("keydown", () => (fake.lastKeyAt = performance.now()), true);
  // Where the shell would find the pointer: over the window after it entered
  // the view, away after it left; tests may set it directly.
  fake.pointerInside = scenario.pointerInside === true;
  const isView = (e) => e.target instanceof Element && e.target.matches(".note-view");
  addEventListener("mouseenter", (e) => isView(e) && (fake.pointerInside = true), true);
  addEventListener("mouseleave", (e) => isView(e) && (fake.pointerInside = false), true);

  const fail = (text) => { throw text; };
  const noteOf = (id) => fake.notes[id] || fail("便签不存在");
  const event = (name, payload) => setTimeout(() => fake.emit(name, payload), 0);
  const changed = (note) => {
    note.updatedAt = Date.now();
    event("note://changed", note.id);
    return note;
  };
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const writable = (id) => {
    const note = noteOf(id);
    return note.readonly ? fail("企业下发便签为只读，不能修改") : note;
  };
  const setVaultOpen = (open) => {
    fake.vault.unlocked = open;
    for (const note of Object.values(fake.notes)) {
      if (!note.encrypted) continue;
      note.locked = !open;
      note.content = open ? note.plain || "" : "";
    }
    event("vault://changed", open);
  };

  const live = () => Object.values(fake.notes).filter((n) => !n.deleted);
  const newestFirst = (notes) => notes.sort((a, b) => b.updatedAt - a.updatedAt);

  const commands = {
    get_note_cmd: ({ id }) => noteOf(id),
    list_notes_cmd: () => live(),
    open_note_cmd: ({ id }) => (noteOf(id), null),
    search_notes_cmd: ({ query }) => {
      const folded = query.toLowerCase();
      return newestFirst(live().filter((n) => !n.locked && n.content.toLowerCase().includes(folded))).map((n) => n.id);
    },
    list_deleted_notes_cmd: () => newestFirst(Object.values(fake.notes).filter((n) => n.deleted)),
    restore_note_cmd: ({ id }) => {
      const note = noteOf(id);
      if (!note.deleted) fail("便签未被删除");
      changed(note).deleted = false;
      return note;
    },
    list_groups_cmd: () => fake.groups,
    note_ready_cmd: () => {
      // Where the keyboard goes the moment the shell shows and focuses the window.
      fake.focusAtReady = document.activeElement ? document.activeElement.className : null;
      return null;
    },
    save_note_content_cmd: ({ id, content }) => {
      const note = writable(id);
      note.content = content;
      if (note.encrypted) note.plain = content;
      return changed(note);
    },
    patch_note_meta_cmd: ({ id, patch }) => {
      const note = writable(id);
      if (patch.color != null) note.color = patch.color;
      if (patch.fontSize != null) note.fontSize = clamp(patch.fontSize, 11, 32);
      if (patch.opacity != null) note.opacity = clamp(patch.opacity, 0.3, 1);
      if (patch.pinned != null) note.pinned = patch.pinned;
      if (patch.todo != null) note.todo = patch.todo;
      if (patch.groupId != null) note.groupId = patch.groupId;
      return changed(note);
    },
    delete_note_cmd: ({ id }) => {
      changed(noteOf(id)).deleted = true;
      return null;
    },
    set_reminder_cmd: ({ id, remindAt }) => {
      Object.assign(changed(noteOf(id)), { remindAt, remindFired: false });
      return null;
    },
    assign_note_group_cmd: ({ id, groupId }) => {
      changed(writable(id)).groupId = groupId;
      return null;
    },
    vault_status_cmd: () => {
      const { hasPassword, unlocked } = fake.vault;
      const encryptedCount = Object.values(fake.notes).filter((n) => n.encrypted).length;
      return { hasPassword, unlocked, encryptedCount };
    },
    vault_set_password_cmd: ({ oldPassword, newPassword }) => {
      if (newPassword.length < 4) fail("加密错误: 主密码至少 4 位");
      if (fake.vault.hasPassword && oldPassword == null) fail("加密错误: 请输入旧主密码");
      if (fake.vault.hasPassword && oldPassword !== fake.vault.password) fail("加密错误: 旧主密码错误");
      Object.assign(fake.vault, { hasPassword: true, password: newPassword });
      setVaultOpen(true);
      return null;
    },
    vault_unlock_cmd: ({ password }) => {
      if (password !== fake.vault.password) fail("加密错误: 主密码错误");
      setVaultOpen(true);
      return null;
    },
    vault_lock_cmd: () => {
      setVaultOpen(false);
      return null;
    },
    get_app_info_cmd: () => ({ version: "1.0.0", portable: false, configDir: "/home/u/.config/com.vexmora.quillpad" }),
    get_config_cmd: () => fake.config,
    save_general_config_cmd: ({ general }) => {
      fake.config.general = general;
      return null;
    },
    save_sync_config_cmd: ({ sync }) => {
      fake.config.sync = sync;
      return null;
    },
    save_templates_config_cmd: ({ templates }) => {
      fake.config.templates = templates;
      return null;
    },
    sync_status_cmd: () => ({ enabled: fake.config.sync.enabled, dir: fake.config.sync.dir, deviceId: "dev-1234", deviceName: "DESK-PC", lastResult: null, lastError: scenario.syncError || null, lastSyncAt: scenario.syncError ? 1 : null }),
    sync_now_cmd: () => fake.syncResult,
    templates_status_cmd: () => ({ dir: fake.config.templates.dir, pushedCount: 2 }),
    templates_pull_cmd: () => [1, 0],
    upsert_group_cmd: ({ group }) => {
      if ([...group.name].length > 40) fail("分组名不能超过 40 个字符");
      const id = group.id || `g${fake.groups.length + 1}`;
      event("groups://changed", id);
      fake.groups = [...fake.groups.filter((g) => g.id !== id), { ...group, id }];
      return null;
    },
    delete_group_cmd: ({ id }) => {
      fake.groups = fake.groups.filter((g) => g.id !== id);
      event("groups://changed", id);
      return null;
    },
    expand_note_cmd: ({ id }) => (noteOf(id), null),
    recollapse_note_cmd: ({ id }) => (noteOf(id), null),
    open_settings_cmd: () => null,
    snooze_reminder_cmd: ({ id, minutes }) => {
      Object.assign(changed(noteOf(id)), { remindAt: Date.now() + minutes * 60000, remindFired: false });
      return null;
    },
    dismiss_reminder_cmd: ({ id }) => (noteOf(id), null),
    vault_encrypt_note_cmd: ({ id }) => {
      const note = noteOf(id);
      Object.assign(changed(note), { encrypted: true, plain: note.content });
      return null;
    },
    vault_decrypt_note_cmd: ({ id }) => {
      changed(noteOf(id)).encrypted = false;
      return null;
    },
  };

  // Refused as the core refuses it; also logged, so that a page which
  // swallows the refusal still fails its test.
  const unknownCommand = (command) => {
    const text = `command ${command} not found`;
    console.error(text);
    fail(text);
  };

  const after = (ms) => (ms ? new Promise((resolve) => setTimeout(resolve, ms)) : Promise.resolve());
  const reply = (run, encode = (v) => JSON.stringify(v ?? null), delay = 0) => new Promise((resolve, reject) => {
    after(delay).then(() => {
      try {
        resolve(encode(run()));
      } catch (err) {
        reject(new Error(String(err)));
      }
    });
  });

  // What each channel does with the text the page posted; answers a promise
  // of the reply text, or rejects with an Error carrying the error text.
  const channels = {
    quillpad(text) {
      const { command, args } = JSON.parse(text);
      fake.calls.push({ command, args, at: performance.now() });
      const planned = fake.failures[command];
      if (planned && planned.length) return reply(() => fail(planned.shift()));
      const answer = () => (commands[command] ? commands[command](args) : unknownCommand(command));
      return reply(answer, undefined, fake.delays[command]);
    },
    quillpadWindow(text) {
      const { op, value } = JSON.parse(text);
      fake.windowOps.push(value === undefined ? op : `${op}:${value}`);
      // Window operations answer bare text, not JSON.
      const answers = { isComposited: fake.composited, pointerInside: fake.pointerInside };
      return reply(() => (op in answers ? String(answers[op]) : ""), (v) => v);
    },
  };

  // The two hosts of docs/bridge.md: WebKit's message handlers answer each
  // message; WebView2's chrome.webview carries an id out and a reply back.
  const hosts = {
    webkit() {
      const handler = (name) => ({ postMessage: (text) => channels[name](text) });
      window.webkit = { messageHandlers: { quillpad: handler("quillpad"), quillpadWindow: handler("quillpadWindow") } };
      fake.emit = (name, payload) => window.__quillpad && window.__quillpad.dispatch(name, JSON.stringify(payload));
      fake.send = (channel, text) => window.webkit.messageHandlers[channel].postMessage(text);
    },
    webview2() {
      const listeners = [];
      // The real web view hands each message over as a new task, never inside postMessage.
      const deliver = (data) => setTimeout(() => listeners.forEach((listener) => listener({ data })), 0);
      const webview = {
        postMessage(message) {
          if (typeof message !== "string") throw new Error("the shell reads only string messages");
          const { channel, id, body } = JSON.parse(message);
          if (!channels[channel]) return console.error(`unknown channel ${channel}`);
          channels[channel](body).then(
            (value) => deliver(value === undefined ? { kind: "reply", id, ok: true } : { kind: "reply", id, ok: true, value }),
            (err) => deliver({ kind: "reply", id, ok: false, error: err.message }),
          );
        },
        addEventListener(type, listener) {
          if (type === "message") listeners.push(listener);
        },
        removeEventListener(type, listener) {
          const at = listeners.indexOf(listener);
          if (at >= 0) listeners.splice(at, 1);
        },
      };
      window.chrome = Object.assign(window.chrome || {}, { webview });
      fake.emit = (name, payload) => deliver({ kind: "event", name, payload: JSON.stringify(payload) });
      // A page-side call by hand, for tests that speak the bridge themselves.
      let nextId = 1e6;
      fake.send = (channel, body) => new Promise((resolve, reject) => {
        const id = nextId++;
        const onReply = ({ data }) => {
          if (data.kind !== "reply" || data.id !== id) return;
          webview.removeEventListener("message", onReply);
          data.ok ? resolve(data.value) : reject(new Error(data.error));
        };
        webview.addEventListener("message", onReply);
        webview.postMessage(JSON.stringify({ channel, id, body }));
      });
    },
  };
  fake.host = scenario.host || "webkit";
  hosts[fake.host]();
}
