// The application frame and the shared UI kit, by name.
export { useHashRoute, eventHref, goTo } from './nav';
export { parseRoute } from './route';
export type { Route } from './route';
export { useEvent, useEventRecords, useEventRecordStamps } from './useEvent';
export type { EventView } from './useEvent';
export { ToastHost } from './ToastHost';
export { forgetUser } from './knownUser';
export { EventShell } from './EventShell';
export { NAV_ITEMS, BOTTOM_NAV_ITEMS } from './navItems';
export type { NavItem, BottomNavItem } from './navItems';
export type { AreaPages, PageProps, PageTable } from './pageTable';
export type { RootRoutes } from './pages';

export { Modal, Drawer, EmptyState } from './kit/dialogs';
export { PersonName, PersonSelect, PeopleChecklist, personName } from './kit/people';
export { DateTimeField, toDateTimeInputValue, fromDateTimeInputValue } from './kit/dateTime';
export { StatusChip, PriorityChip, ProgressBar, ReadinessRing } from './kit/status';
export { TaskRow } from './kit/TaskRow';
export { TabStrip } from './kit/TabStrip';
export type { TabItem } from './kit/TabStrip';
export { memo } from './kit/memo';
export { useTick } from './kit/useTick';
export { useBeforePrint } from './kit/useBeforePrint';
export { Icon, ICON_PATHS } from './kit/icons';
export { relativeTime, downloadFile, toCsv, readTextFile } from './kit/text';
export type { CsvCell } from './kit/text';
export { useGrowingList } from './kit/growingList';
export { TextField, NumberField, SelectField, FormButtons, NO_WRAP } from './kit/fields';
export { askText } from './kit/askText';
export { telHref, mailHref } from './kit/links';
export { RunRow } from './kit/RunRow';

export { ValuesStrip, MakerButton } from './about/Maker';
export { showAboutDialog, getAppVersion } from './about/aboutDialog';
export { VALUES_STATEMENTS, VALUES_STRIP } from './about/values';
