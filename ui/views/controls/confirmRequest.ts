/** A question for the confirm dialog, and what to do when the user agrees. */
export interface ConfirmRequest {
  message: string;
  confirmLabel: string;
  onConfirm: () => void;
}
