// The store's single message line, at the bottom centre of the window.
export function Toast({ message, onDismiss }: { message: string | null; onDismiss: () => void }) {
  if (message === null) return null;
  return (
    <div className="toast" role="status">
      <span className="toast-text">{message}</span>
      <button type="button" className="toast-dismiss" onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}
