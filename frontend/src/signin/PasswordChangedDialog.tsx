import * as Dialog from "@radix-ui/react-dialog";

/** Shown once the new password is set; its only way on is the sign-in screen. */
export function PasswordChangedDialog({ open, onGoToLogin }: { open: boolean; onGoToLogin: () => void }) {
  return (
    <Dialog.Root open={open}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 bg-black/40" />
        <Dialog.Content className="fixed left-1/2 top-1/2 w-80 -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-semibold">Password Changed</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-gray-600">Your password was changed successfully.</Dialog.Description>
          <button
            type="button"
            onClick={onGoToLogin}
            className="mt-4 w-full rounded-md bg-[hsl(var(--primary))] py-2 text-sm font-semibold text-white"
          >
            Go to Login
          </button>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
