// The store's single message line, at the bottom centre of the window: the
// one part of the frame that a new message redraws.
import { useTodoActions, useTodoState } from "../../app/todoHooks";

export function Toast() {
  const message = useTodoState((fields) => fields.message);
  const { dismissMessage } = useTodoActions();
  if (message === null) return null;
  return (
    <div className="toast" role="status">
      <span className="toast-text">{message}</span>
      <button type="button" className="toast-dismiss" onClick={dismissMessage}>
        Dismiss
      </button>
    </div>
  );
}
