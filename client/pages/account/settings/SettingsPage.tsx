// The event's settings (leads) and mine for this event, one card each.
import { useEvent } from '../../../frame';
import { CalendarCard } from './CalendarCard';
import { DisplayCard } from './DisplayCard';
import { EventDetailsCard } from './EventDetailsCard';
import { MyNotificationsCard } from './MyNotificationsCard';
import { PolicyCard } from './PolicyCard';
import { ReuseCard } from './ReuseCard';
import { YourDataCard } from './YourDataCard';

export function SettingsPage() {
  const { lead } = useEvent();
  return (
    <div class="col" style={{ gap: '14px' }}>
      <div class="top row">
        <h1 class="grow">Settings</h1>
      </div>
      {lead && <EventDetailsCard />}
      {lead && <PolicyCard />}
      <MyNotificationsCard />
      <CalendarCard />
      <DisplayCard />
      {lead && <ReuseCard />}
      <YourDataCard />
    </div>
  );
}
