import { useState, useRef } from "preact/hooks";
import { schemeVariables } from "../palette";
import { Toast, useToast } from "../toast";
import type { Group, Note } from "../types";
import { Checklist } from "./Checklist";
import { Editor } from "./Editor";
import { Footer } from "./Footer";
import { Header } from "./Header";
import { LockScreen } from "./LockScreen";
import { Strip } from "./Strip";
import { useNoteModel, type NoteActions, type NoteState } from "./model";
import { usePanels, type OpenPanel, type PanelControls } from "./panelState";
import { ColourPanel } from "./panels/ColourPanel";
import { GroupsPanel } from "./panels/GroupsPanel";
import { MoreMenu } from "./panels/MoreMenu";
import { Panel } from "./panels/Panel";
import { ReminderPanel } from "./panels/ReminderPanel";
import { SetPasswordPanel } from "./panels/SetPasswordPanel";

export const NOTE_TOAST_MS = 2600;

function NoteBody({ state, actions }: { state: NoteState & { note: Note }; actions: NoteActions }) {
  const { note, text, items, fontSize } = state;
  if (note.locked) return <LockScreen actions={actions} />;
  if (note.todo) return <Checklist items={items} fontSize={fontSize} readonly={note.readonly} actions={actions} />;
  return <Editor text={text} fontSize={fontSize} readonly={note.readonly} actions={actions} />;
}

interface PanelHostProps {
  open: OpenPanel;
  note: Note;
  groups: Group[];
  actions: NoteActions;
  panels: PanelControls;
  deleteArmed: boolean;
  armDelete(): void;
}

function PanelHost({ open, note, groups, actions, panels, deleteArmed, armDelete }: PanelHostProps) {
  const close = panels.close;
  const content = {
    colour: () => <ColourPanel note={note} actions={actions} />,
    reminder: () => <ReminderPanel note={note} actions={actions} close={close} />,
    more: () => <MoreMenu note={note} actions={actions} panels={panels} deleteArmed={deleteArmed} armDelete={armDelete} />,
    groups: () => <GroupsPanel note={note} groups={groups} actions={actions} close={close} />,
    password: () => <SetPasswordPanel noteId={note.id} actions={actions} panels={panels} />,
  }[open.kind];
  return (
    <Panel
      key={open.kind}
      width={open.width}
      position={open.position}
      onLeave={open.kind === "password" ? undefined : close}
    >
      {content()}
    </Panel>
  );
}

export function NoteWindow({ id }: { id: string }) {
  const [toast, showToast] = useToast(NOTE_TOAST_MS);
  const [state, actions] = useNoteModel(id, showToast);
  const [openPanel, panels] = usePanels();
  const [deleteArmed, setDeleteArmed] = useState(false);
  const cardWasShown = useRef(false);
  const { note } = state;

  if (!note) {
    if (!state.loadError) return null;
    return <div class="app-shell load-error">⚠ 便签加载失败：{state.loadError}</div>;
  }
  return (
    <div
      class="note-view"
      style={schemeVariables(note.color)}
      onMouseLeave={(event) => actions.pointerLeftView(event.buttons)}
      onMouseEnter={() => actions.pointerEnteredView()}
    >
      {note.collapsed ? (
        <Strip content={state.text} edge={note.edge} actions={actions} replacedCard={cardWasShown.current} />
      ) : (
        <div class="note-card" ref={() => void (cardWasShown.current = true)}>
          <Header note={note} groups={state.groups} actions={actions} togglePanel={panels.toggle} />
          {note.readonly && <div class="readonly-banner">📢 企业下发 · 只读</div>}
          <div class="note-body">
            <NoteBody state={{ ...state, note }} actions={actions} />
          </div>
          <Footer note={note} />
        </div>
      )}
      {openPanel && (
        <PanelHost
          open={openPanel}
          note={note}
          groups={state.groups}
          actions={actions}
          panels={panels}
          deleteArmed={deleteArmed}
          armDelete={() => setDeleteArmed(true)}
        />
      )}
      <Toast toast={toast} />
    </div>
  );
}
