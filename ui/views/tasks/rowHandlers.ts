/** What a task row does when it is selected, opened or completed. */
export interface RowHandlers {
  onSelect: (index: number) => void;
  onOpen: (taskId: string) => void;
  onComplete: (taskId: string) => void;
}
