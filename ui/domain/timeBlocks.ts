// Lays the timed tasks of one day out side by side for the plan timeline.
import { MINUTES_PER_DAY, timeToMinutes } from "../dates/time";
import { compareText } from "./collation";
import type { Task } from "./entities";

/** How long a timed task without an end time occupies. */
const DEFAULT_BLOCK_MINUTES = 30;

export interface TimeBlock {
  task: Task;
  startMin: number;
  endMin: number;
  column: number;
  /** The number of columns of the task's cluster of overlapping blocks. */
  columns: number;
}

function blockOf(task: Task, time: string): TimeBlock {
  const startMin = timeToMinutes(time);
  const end = task.due?.endTime
    ? timeToMinutes(task.due.endTime)
    : startMin + DEFAULT_BLOCK_MINUTES;
  const endMin = Math.max(Math.min(end, MINUTES_PER_DAY), startMin);
  return { task, startMin, endMin, column: 0, columns: 1 };
}

export function layoutTimeBlocks(tasks: readonly Task[]): TimeBlock[] {
  const blocks: TimeBlock[] = [];
  for (const task of tasks) {
    if (task.due?.time) blocks.push(blockOf(task, task.due.time));
  }
  blocks.sort(
    (a, b) => a.startMin - b.startMin || b.endMin - a.endMin || compareText(a.task.id, b.task.id),
  );

  // A cluster is a run of blocks that overlap one another, directly or through others.
  let cluster: TimeBlock[] = [];
  let clusterEnd = -1;
  let columnEnds: number[] = [];
  const close = () => {
    for (const block of cluster) block.columns = columnEnds.length;
  };
  for (const block of blocks) {
    if (block.startMin >= clusterEnd) {
      close();
      cluster = [];
      columnEnds = [];
    }
    let column = columnEnds.findIndex((end) => end <= block.startMin);
    if (column < 0) column = columnEnds.length;
    columnEnds[column] = block.endMin;
    block.column = column;
    cluster.push(block);
    clusterEnd = Math.max(clusterEnd, block.endMin);
  }
  close();
  return blocks;
}
