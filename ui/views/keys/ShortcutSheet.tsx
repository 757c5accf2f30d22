// The keyboard sheet on "?": every key the window answers to, read from the
// same tables the key handling matches against, so the two cannot drift apart.
import "./shortcutSheet.css";
import { ModalDialog } from "../controls/ModalDialog";
import type { KeyAction } from "./keyActions";

/** The frame's actions and the mounted views' own, each id once, frame first. */
export function sheetActions(
  frame: readonly KeyAction<never, never>[],
  views: readonly KeyAction<never, never>[],
): KeyAction<never, never>[] {
  const seen = new Set<string>();
  return [...frame, ...views].filter((action) => !seen.has(action.id) && seen.add(action.id));
}

export function ShortcutSheet({
  actions,
  onClose,
}: {
  actions: readonly KeyAction<never, never>[];
  onClose: () => void;
}) {
  return (
    <ModalDialog
      title="Keyboard shortcuts"
      onCancel={onClose}
      focusables="button"
      initialFocus="button"
      className="shortcut-sheet"
    >
      <dl className="shortcut-list">
        {actions.map((action) => (
          <div className="shortcut" key={action.id} data-action={action.id}>
            <dt>
              {action.keys.split(" ").map((key, position) => (
                <kbd key={position}>{key}</kbd>
              ))}
            </dt>
            <dd>{action.label}</dd>
          </div>
        ))}
      </dl>
    </ModalDialog>
  );
}
