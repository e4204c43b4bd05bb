import { render } from "preact";
import "./styles/base.css";
import "./styles/note.css";
import "./styles/panels.css";
import "./styles/shell-views.css";
import "./styles/list.css";
import { installEventEntry } from "./bridge/events";
import { installDragRegions } from "./bridge/window";
import { watchComposited } from "./composited";
import { NoteWindow } from "./note/NoteWindow";
import { installSleepAnswers } from "./note/sleep";
import { parseRoute, type Route } from "./routes";
import { ReminderWindow } from "./views/ReminderWindow";
import { NotesListWindow } from "./views/NotesListWindow";
import { SettingsWindow } from "./views/SettingsWindow";

function View({ route }: { route: Route }) {
  switch (route.view) {
    case "note":
      return <NoteWindow key={route.id} id={route.id} />;
    case "reminder":
      return <ReminderWindow key={route.id} id={route.id} />;
    case "settings":
      return <SettingsWindow />;
    case "list":
      return <NotesListWindow />;
    default:
      return <div class="blank-view" />;
  }
}

installEventEntry();
installDragRegions();
watchComposited();
installSleepAnswers();
// The route is read once: a window keeps its view for its whole life.
render(<View route={parseRoute(location.hash)} />, document.getElementById("app")!);
