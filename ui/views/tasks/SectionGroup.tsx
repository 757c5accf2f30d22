// One section of a project's list: its head (toggle, name, count, menu), its
// tasks, and its own add field.
import { useState } from "react";
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { MoreIcon, PlusIcon } from "../controls/icons";
import {
  MENU_BUTTON_ATTRIBUTE,
  RowActionsMenu,
  type RowMenuAnchor,
} from "../controls/RowActionsMenu";
import { TreeToggle } from "../controls/TreeToggle";
import { InlineAddField } from "./InlineAddField";
import type { RowTag } from "./rowTags";
import type { RowHandlers } from "./rowHandlers";
import { TaskRows } from "./TaskRows";
import type { SectionContent } from "./listContent";

export interface SectionGroupProps {
  content: SectionContent;
  firstIndex: number;
  selection: number;
  today: DateKey;
  tagOf: (task: Task) => RowTag;
  handlers: RowHandlers;
  adding: boolean;
  renaming: boolean;
  onToggle: () => void;
  onStartAdding: () => void;
  onStopAdding: () => void;
  onStartRenaming: () => void;
  onStopRenaming: () => void;
  onAdd: (text: string) => Promise<boolean>;
  onRename: (name: string) => Promise<boolean>;
  onDelete: () => void;
}

export function SectionGroup(props: SectionGroupProps) {
  const { content, adding, renaming } = props;
  const { section, tasks, collapsed } = content;
  const [menu, setMenu] = useState<RowMenuAnchor | null>(null);

  return (
    <section className="section-group" aria-label={section.name}>
      <div className={menu ? "section-head menu-open" : "section-head"}>
        <TreeToggle
          name={section.name}
          hasChildren
          collapsed={collapsed}
          onToggle={props.onToggle}
        />
        {renaming ? (
          <InlineAddField
            initialText={section.name}
            placeholder="Section name"
            label="Section name"
            closeOnBlur
            className="section-rename"
            onSubmit={props.onRename}
            onClose={props.onStopRenaming}
          />
        ) : (
          <h3 className="section-name">{section.name}</h3>
        )}
        <span className="section-count">{tasks.length}</span>
        <span className="spacer" />
        <button
          type="button"
          className="icon-button more"
          aria-label={`Section actions for ${section.name}`}
          title="Section actions"
          aria-haspopup="menu"
          aria-expanded={menu !== null}
          {...{ [MENU_BUTTON_ATTRIBUTE]: "" }}
          onClick={(event) => {
            if (menu) {
              setMenu(null);
              return;
            }
            const box = event.currentTarget.getBoundingClientRect();
            setMenu({
              x: box.left,
              y: box.bottom + 4,
              right: box.right,
              returnTo: event.currentTarget,
            });
          }}
        >
          <MoreIcon />
        </button>
      </div>
      {menu && (
        <RowActionsMenu
          name={section.name}
          anchor={menu}
          groups={[
            [{ label: "Rename", onSelect: props.onStartRenaming }],
            [{ label: "Delete section", danger: true, onSelect: props.onDelete }],
          ]}
          onClose={() => setMenu(null)}
        />
      )}
      {!collapsed && (
        <>
          <TaskRows
            tasks={tasks}
            firstIndex={props.firstIndex}
            selection={props.selection}
            today={props.today}
            tagOf={props.tagOf}
            handlers={props.handlers}
          />
          {adding ? (
            <InlineAddField
              placeholder={'Task name, e.g. "buy milk tomorrow"'}
              label={`Add task to ${section.name}`}
              keepOpen
              readsPhrases
              onSubmit={props.onAdd}
              onClose={props.onStopAdding}
            />
          ) : (
            <button type="button" className="add-row" onClick={props.onStartAdding}>
              <PlusIcon size={16} />
              Add task
            </button>
          )}
        </>
      )}
    </section>
  );
}
