// The line of keyboard hints that closes every task list, read from the
// frame's key actions.
import { frameKeyAction } from "../keys/frameKeys";

const HINTED = [
  "focus-quick-add",
  "select",
  "edit",
  "complete",
  "close",
  "search",
  "shortcuts",
].map(frameKeyAction);

export function KeyHint() {
  return (
    <p className="key-hint">
      {HINTED.map((action, index) => (
        <span key={action.id}>
          <kbd className="kbd">{action.keys}</kbd>
          {` ${action.label}${index < HINTED.length - 1 ? " · " : ""}`}
        </span>
      ))}
    </p>
  );
}
