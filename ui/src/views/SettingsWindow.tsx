import { useState } from "preact/hooks";
import { Toast, useToast } from "../toast";
import { useCloseOnEscape } from "./closeOnEscape";
import { AboutSection } from "./settings/AboutSection";
import { GeneralSection } from "./settings/GeneralSection";
import { GroupsSection } from "./settings/GroupsSection";
import { useSettings } from "./settings/model";
import { SyncSection } from "./settings/SyncSection";
import { TemplatesSection } from "./settings/TemplatesSection";

export const SETTINGS_TOAST_MS = 3200;

type Tab = "general" | "sync" | "templates" | "groups" | "about";

const TABS: Array<[Tab, string]> = [
  ["general", "⚙ 通用"],
  ["sync", "🔄 多端同步"],
  ["templates", "📢 企业下发"],
  ["groups", "📁 分组"],
  ["about", "ℹ 关于"],
];

export function SettingsWindow() {
  const [toast, showToast] = useToast(SETTINGS_TOAST_MS);
  const settings = useSettings(showToast);
  useCloseOnEscape();
  const [tab, setTab] = useState<Tab>("general");
  const { config, info } = settings.state;

  const section = () => {
    switch (tab) {
      case "general": return config && <GeneralSection {...settings} general={config.general} />;
      case "sync": return config && <SyncSection {...settings} sync={config.sync} />;
      case "templates": return config && <TemplatesSection {...settings} templates={config.templates} />;
      case "groups": return <GroupsSection {...settings} />;
      case "about": return <AboutSection {...settings} />;
    }
  };

  return (
    <div class="app-shell settings-shell">
      <nav class="settings-side">
        <div class="logo-row">
          <div class="logo-tile">🗒</div>
          <div>
            <div class="logo-name">Tacklo</div>
            <div class="logo-version">Quillpad v{info?.version ?? ""}</div>
          </div>
        </div>
        {TABS.map(([key, label]) => (
          <button key={key} type="button" class={`side-tab${key === tab ? " active" : ""}`} onClick={() => setTab(key)}>
            {label}
          </button>
        ))}
        <div class="grow" />
      </nav>
      <main class="settings-main">{section()}</main>
      <Toast toast={toast} />
    </div>
  );
}
