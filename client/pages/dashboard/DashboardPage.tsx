// The first page of every event; its face is chosen at every render.
import { eventPhase } from '../../model';
import { useEvent } from '../../frame';
import { EventDayView } from './EventDayView';
import { GuestOverview } from './GuestOverview';
import { PlanningDashboard } from './PlanningDashboard';

export function DashboardPage() {
  const { s, team } = useEvent();
  if (!team) return <GuestOverview />;
  if (eventPhase(s, Date.now()) === 'day') return <EventDayView />;
  return <PlanningDashboard />;
}
