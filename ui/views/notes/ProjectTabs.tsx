// The "Tasks" and "Notes" tabs of a project view.
import { useRef, type KeyboardEvent, type ReactNode } from "react";
import { NotesView } from "./NotesView";
import { usePages, type ProjectTab } from "./pagesContext";

const TABS: { tab: ProjectTab; label: string }[] = [
  { tab: "tasks", label: "Tasks" },
  { tab: "notes", label: "Notes" },
];

export interface ProjectTabsProps {
  projectId: string;
  /** The Tasks tab's content. */
  tasks: ReactNode;
}

export function ProjectTabs({ projectId, tasks }: ProjectTabsProps) {
  const pages = usePages();
  const chosen = pages.tabOf(projectId);
  const request = pages.requestOf(projectId);
  const listRef = useRef<HTMLDivElement>(null);

  const choose = (tab: ProjectTab) => {
    if (tab !== chosen) pages.chooseTab(projectId, tab);
    listRef.current?.querySelector<HTMLElement>(`#project-tab-${tab}`)?.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const at = TABS.findIndex((entry) => entry.tab === chosen);
    const next: Record<string, number> = {
      ArrowRight: (at + 1) % TABS.length,
      ArrowLeft: (at - 1 + TABS.length) % TABS.length,
      Home: 0,
      End: TABS.length - 1,
    };
    if (!(event.key in next)) return;
    event.preventDefault();
    choose(TABS[next[event.key]].tab);
  };

  return (
    <>
      <div
        ref={listRef}
        className="project-tabs"
        role="tablist"
        aria-label="Project view"
        onKeyDown={onKeyDown}
      >
        {TABS.map(({ tab, label }) => (
          <button
            key={tab}
            id={`project-tab-${tab}`}
            type="button"
            role="tab"
            className={tab === chosen ? "project-tab active" : "project-tab"}
            aria-selected={tab === chosen}
            aria-controls={`project-panel-${tab}`}
            tabIndex={tab === chosen ? 0 : -1}
            onClick={() => choose(tab)}
          >
            {label}
          </button>
        ))}
      </div>
      <div
        id={`project-panel-${chosen}`}
        className="project-panel"
        role="tabpanel"
        aria-labelledby={`project-tab-${chosen}`}
      >
        {chosen === "tasks" ? (
          tasks
        ) : (
          <NotesView key={`${projectId}-${request?.counter ?? 0}`} projectId={projectId} />
        )}
      </div>
    </>
  );
}
