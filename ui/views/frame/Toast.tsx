// The store's single message line, at the bottom centre of the window: the
// one part of the frame that a new message redraws. It may offer one thing to
// do: undo the action it tells of, or go to the project a task went to.
import "./toast.css";
import { useTodoActions, useTodoState } from "../../app/todoHooks";

export function Toast({ onOpenProject }: { onOpenProject: (id: string) => void }) {
  const message = useTodoState((fields) => fields.message);
  const action = useTodoState((fields) => fields.toastAction);
  const { dismissMessage, undo } = useTodoActions();
  if (message === null) return null;
  return (
    <div className="toast" role="status">
      <span className="toast-text">{message}</span>
      {action?.kind === "undo" && (
        <button type="button" className="toast-action" onClick={() => void undo()}>
          Undo
        </button>
      )}
      {action?.kind === "project" && (
        <button
          type="button"
          className="toast-action"
          onClick={() => {
            dismissMessage();
            onOpenProject(action.id);
          }}
        >
          Open {action.name}
        </button>
      )}
      <button type="button" className="toast-dismiss" onClick={dismissMessage}>
        Dismiss
      </button>
    </div>
  );
}
